; Korvane setup: a per-machine install for 64-bit Windows.
;
; The build (tools/dist/dist.cmake) defines
;   VERSION     the release version, x.y.z, from the VERSION file
;   STAGE       the folder that holds the release files
;   OUTFILE     the installer to write
;   WITH_EXT32  when the release has korvext32.dll
;
; Command line: /S silent, /D=<folder> the target folder (last, unquoted).
; The uninstaller takes /S as well, and /REMOVESETTINGS to delete the user's
; settings too (interactively that is a component to tick).
;
; Exit codes of both: 0 done; 1 cancelled; 2 aborted (setup: a file in use
; that could not be moved aside); 3 the files are in place (or removed) but
; the Explorer extension could not be registered (or unregistered).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "Korvane"
!define PUBLISHER "The Korvane developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane"
!define SETTINGS_KEY "Software\Korvane"
!define GUIDE_LINK "$SMPROGRAMS\Korvane\Korvane User Guide.lnk"
!define REGISTRATION_FAILED 3

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An upgrade goes where the earlier version is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\kv.pdf"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the user guide"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Puts a release file in place. A file in use (the extension loaded by
; Explorer, a running korvapp) can be neither overwritten nor deleted, but it
; can be renamed: the old one moves aside and is deleted at the next restart.
!macro PutFile NAME
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    ClearErrors
    Delete "$INSTDIR\${NAME}"
    ${If} ${Errors}
      GetTempFileName $1 "$INSTDIR"
      Delete "$1"
      ClearErrors
      Rename "$INSTDIR\${NAME}" "$1"
      ${If} ${Errors}
        MessageBox MB_ICONSTOP "${NAME} is in use and cannot be replaced.$\r$\nClose Korvane and run setup again." /SD IDOK
        Abort
      ${EndIf}
      Delete /REBOOTOK "$1"
      DetailPrint "${NAME} is in use: the old file is removed at the next restart"
    ${EndIf}
  ${EndIf}
  File "${STAGE}/${NAME}"
!macroend

; Runs regsvr32 (the 64-bit one from $SYSDIR, or the 32-bit one from
; SysWOW64) on a DLL of the install folder; $R9 is set to the exit code
; unless it was 0, and to "start" when regsvr32 could not be started.
!macro Regsvr32 PROGRAM ARGS DLL
  ClearErrors
  ExecWait '"${PROGRAM}" /s ${ARGS} "$INSTDIR\${DLL}"' $0
  ${If} ${Errors}
    DetailPrint "${DLL}: regsvr32 could not be started"
    StrCpy $R9 "start"
  ${ElseIf} $0 <> 0
    DetailPrint "${DLL}: regsvr32 ${ARGS} ended with code $0"
    StrCpy $R9 $0
  ${Else}
    DetailPrint "${DLL}: regsvr32 ${ARGS} done"
  ${EndIf}
!macroend

; Registration in both registry views: korvext.dll in the 64-bit view for
; Explorer, korvext32.dll in the 32-bit view for the file dialogs of 32-bit
; programs. A Windows without its 32-bit subsystem has no SysWOW64\regsvr32
; and no program that could load the 32-bit DLL, so that half is left out.
!macro RegisterAll ARGS
  StrCpy $R9 ""
  !insertmacro Regsvr32 "$SYSDIR\regsvr32.exe" "${ARGS}" "korvext.dll"
  !ifdef WITH_EXT32
    ${If} ${FileExists} "$WINDIR\SysWOW64\regsvr32.exe"
      !insertmacro Regsvr32 "$WINDIR\SysWOW64\regsvr32.exe" "${ARGS}" "korvext32.dll"
    ${Else}
      DetailPrint "No 32-bit subsystem: korvext32.dll is not registered"
    ${EndIf}
  !endif
!macroend

; A 64-bit setup: it starts on 64-bit Windows only, and sees the 64-bit
; registry view; set explicitly all the same.
Function .onInit
  SetRegView 64
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetRegView 64
  SetOutPath "$INSTDIR"
  !insertmacro PutFile "korvapp.exe"
  !insertmacro PutFile "korvext.dll"
  !ifdef WITH_EXT32
    !insertmacro PutFile "korvext32.dll"
  !endif
  !insertmacro PutFile "kv.pdf"
  !insertmacro PutFile "LICENSE.txt"
  !insertmacro PutFile "README.txt"
  SetOutPath "$INSTDIR\lang"
  File "${STAGE}/lang/messages.sample.ini"
  File "${STAGE}/lang/TRANSLATING.md"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\Korvane"
  CreateShortcut "${GUIDE_LINK}" "$INSTDIR\kv.pdf"

  ; The entry of "Apps and features".
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvapp.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Last, so that a failure leaves a complete install that can be removed.
  !insertmacro RegisterAll ""
  ${If} $R9 != ""
    MessageBox MB_ICONEXCLAMATION "The Explorer extension could not be registered ($R9).$\r$\n\
      ${PRODUCT} is installed, but its commands are missing from the context menu." /SD IDOK
    SetErrorLevel ${REGISTRATION_FAILED}
  ${EndIf}
SectionEnd

Section "un.${PRODUCT}" SecUnProgram
  SectionIn RO
  SetRegView 64
  ; Unregistering first: the DLLs must still be there to remove their keys.
  !insertmacro RegisterAll "/u"
  ${If} $R9 != ""
    SetErrorLevel ${REGISTRATION_FAILED}
  ${EndIf}

  ; Only what setup put there: the folder may hold the user's messages.ini.
  ; Explorer keeps the extension loaded until it restarts: such a file, and
  ; then the folder, go at the next restart of Windows.
  Delete /REBOOTOK "$INSTDIR\korvapp.exe"
  Delete /REBOOTOK "$INSTDIR\korvext.dll"
  Delete /REBOOTOK "$INSTDIR\korvext32.dll"
  Delete "$INSTDIR\kv.pdf"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\lang\messages.sample.ini"
  Delete "$INSTDIR\lang\TRANSLATING.md"
  RMDir "$INSTDIR\lang"
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${RebootFlag}
    RMDir /REBOOTOK "$INSTDIR"
  ${Else}
    RMDir "$INSTDIR"
  ${EndIf}

  SetShellVarContext all
  Delete "${GUIDE_LINK}"
  RMDir "$SMPROGRAMS\Korvane"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Remove my settings" SecUnSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} "The programs, the user guide and the Explorer extension."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnSettings} "Your saved options and window positions (this user only)."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecUnSettings}
  ${EndIf}
FunctionEnd
