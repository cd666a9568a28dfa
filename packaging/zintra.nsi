; The Windows installer: zintra.scr into the 64-bit system folder, optionally the current
; screen saver, and an uninstaller registered in the installed programs.
; packaging/CMakeLists.txt passes VERSION, SAVER, LICENSE, ICON and OUTFILE.
;
; Exit codes, with /S as without: 0 done, 1 cancelled by the user, 2 not done (no
; administrator rights, or a file could not be written). /KEEPSAVER installs without
; making Zintra the current screen saver.

Unicode true
; A 64-bit installer: $SYSDIR is the real System32, with no WOW64 redirection, and the
; registry is the 64-bit view.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; No build times inside the installer: the same inputs make the same bytes.
SetDateSave off
; A file that cannot be written ends the install instead of being skipped.
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zintra"
!define SETTINGS_KEY "Software\Quorvane\ScreenSaver\Zintra"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SAVER_FILE "$SYSDIR\zintra.scr"

Name "Zintra ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Zintra"
BrandingText "Zintra ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Zintra"
VIAddVersionKey /LANG=0 "CompanyName" "Quorvane"
VIAddVersionKey /LANG=0 "FileDescription" "Zintra ${VERSION} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}.0"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 The Zintra authors, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_WELCOMEPAGE_TEXT "This installs the Zintra screen saver ${VERSION} for every user of this computer.$\r$\n$\r$\nZintra goes into the Windows system folder, and can be removed again from the installed programs."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Zintra is installed. Choose it, or change its pictures, in the screen saver settings."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!macro RequireAdministrator
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Zintra goes into the Windows system folder, which needs an administrator." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!macroend

Section "Zintra screen saver" SectionSaver
  SectionIn RO
  SetOverwrite on
  ClearErrors
  SetOutPath "$SYSDIR"
  File "/oname=zintra.scr" "${SAVER}"
  SetOutPath "$INSTDIR"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    SetErrorLevel 2
    Abort "Zintra could not be installed."
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Zintra"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quorvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${SAVER_FILE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In kilobytes: the saver, the licence and the uninstaller.
  SectionGetSize ${SectionSaver} $0
  ${GetSize} "$INSTDIR" "/M=uninstall.exe /S=0K" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Zintra the current screen saver" SectionCurrent
  ; Windows starts the saver with this value and " /s" appended, unquoted: a path with
  ; spaces would be cut at the first one. The system folder has none, and the short
  ; form keeps it so wherever Windows lives.
  GetFullPathName /SHORT $0 "${SAVER_FILE}"
  ${If} $0 == ""
    StrCpy $0 "${SAVER_FILE}"
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0
SectionEnd

Function .onInit
  !insertmacro RequireAdministrator
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/KEEPSAVER" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SectionCurrent} 0
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro RequireAdministrator
FunctionEnd

Section "Uninstall"
  ; The screen-saver setting goes only while it still names this saver, in either form.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 "${SAVER_FILE}"
  ${If} $0 != ""
    ${If} $0 == "${SAVER_FILE}"
    ${OrIf} $0 == $1
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
  ${EndIf}

  Delete /REBOOTOK "${SAVER_FILE}"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The saver's own settings stay unless the user asks; a silent uninstall keeps them.
  ; Only a key that holds a value is asked about: for one that holds none, or is missing,
  ; EnumRegValue sets the error flag or answers no name.
  ClearErrors
  EnumRegValue $0 HKCU "${SETTINGS_KEY}" 0
  ${IfNot} ${Errors}
  ${AndIf} $0 != ""
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Also remove your Zintra settings?" /SD IDNO IDNO keepSettings
    DeleteRegKey HKCU "${SETTINGS_KEY}"
  keepSettings:
  ${EndIf}
  ; A settings key without values, and the vendor's keys it leaves empty, go without
  ; asking; /ifempty keeps any key that still holds a value or a subkey.
  DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Quorvane\ScreenSaver"
  DeleteRegKey /ifempty HKCU "Software\Quorvane"
SectionEnd
