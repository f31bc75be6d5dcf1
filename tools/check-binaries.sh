#!/bin/sh
# Checks what the shipped binaries link against and export:
# korvapp.exe and the extension DLLs import Windows system DLLs only, and each
# DLL exports exactly the four entry points of an in-process COM server.
# korvext32.dll must be a 32-bit (x86) binary, the others 64-bit.
# Usage: tools/check-binaries.sh <korvapp.exe> <korvext.dll> [<korvext32.dll>]
set -eu
system_dlls='advapi32 comctl32 comdlg32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32 uxtheme version windowscodecs'
expected='DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer '
status=0

# check <binary> <objdump> <file format> <is a DLL>
check() {
  binary=$1 objdump=$2 format=$3
  if ! $objdump -f "$binary" | grep -q "file format $format"; then
    echo "$binary is not of format $format"
    status=1
    return
  fi
  for dll in $($objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    case " $system_dlls " in
      *" ${dll%.dll} "*) ;;
      *) echo "$binary imports $dll, which is not a Windows system DLL"; status=1 ;;
    esac
  done
  if [ "$4" = dll ]; then
    exports=$($objdump -p "$binary" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
    if [ "$exports" != "$expected" ]; then
      echo "$binary exports: $exports; expected: $expected"
      status=1
    fi
  fi
}

check "$1" x86_64-w64-mingw32-objdump pei-x86-64 exe
check "$2" x86_64-w64-mingw32-objdump pei-x86-64 dll
[ $# -ge 3 ] && check "$3" i686-w64-mingw32-objdump pei-i386 dll
[ $status -eq 0 ] && echo "imports, exports and formats as intended"
exit $status
