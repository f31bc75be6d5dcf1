#!/bin/sh
# Checks what the shipped binaries link against and export:
# korvapp.exe and korvext.dll import Windows system DLLs only, and the DLL
# exports exactly the four entry points of an in-process COM server.
# Usage: tools/check-binaries.sh <korvapp.exe> <korvext.dll>
set -eu
objdump=x86_64-w64-mingw32-objdump
system_dlls='advapi32 comctl32 comdlg32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32 uxtheme version windowscodecs'
status=0
for binary in "$@"; do
  for dll in $($objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    case " $system_dlls " in
      *" ${dll%.dll} "*) ;;
      *) echo "$binary imports $dll, which is not a Windows system DLL"; status=1 ;;
    esac
  done
done
exports=$($objdump -p "$2" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
expected='DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer '
if [ "$exports" != "$expected" ]; then
  echo "$2 exports: $exports; expected: $expected"
  status=1
fi
[ $status -eq 0 ] && echo "imports and exports as intended"
exit $status
