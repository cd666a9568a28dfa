; The Windows installer: zintra.scr into the 64-bit system folder, optionally the current
; screen saver, and an uninstaller registered in the installed programs.
; packaging/make-installer.sh passes VERSION, SAVER, LICENSE, ICON, BITMAP, BITMAP_2X, HEADER,
; HEADER_2X, CHECKS, CHECKS_2X and OUTFILE, and SIGN_SCRIPT and PLUGIN_DIR when the release
; is signed.
;
; Exit codes, with /S as without: 0 done, 1 cancelled by the user, 2 not done (no
; administrator rights, or a file could not be written), 3010 done but a file is
; replaced or removed only when Windows restarts (a silent install over a running saver,
; an uninstall while it runs). /KEEPSAVER installs without making Zintra the current
; screen saver.

Unicode true
; A 64-bit installer: $SYSDIR is the real System32, with no WOW64 redirection, and the
; registry is the 64-bit view.
Target amd64-unicode
; Per monitor where Windows 10 can (each monitor's scale, redrawn when the window moves
; to another), the system's scale before that.
ManifestDPIAware true
ManifestDPIAwareness "PerMonitorV2,System"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; No build times inside the installer: the same inputs make the same bytes.
SetDateSave off
!ifdef PLUGIN_DIR
  ; Signed copies of the plug-ins, taken before NSIS's own: application-control policies
  ; load no unsigned code from the temporary folder they are unpacked to.
  !addplugindir /amd64-unicode "${PLUGIN_DIR}"
!endif
!ifdef SIGN_SCRIPT
  ; The uninstaller is signed before it is packed into the installer, the installer once
  ; it is written; either failing fails the build.
  !uninstfinalize 'bash "${SIGN_SCRIPT}" sign uninstall.exe "%1"' = 0
  !finalize 'bash "${SIGN_SCRIPT}" sign setup.exe "%1"' = 0
!endif
; A file that cannot be written ends the install instead of being skipped.
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zintra"
!define SETTINGS_KEY "Software\Quorvane\ScreenSaver\Zintra"
!define DESKTOP_KEY "Control Panel\Desktop"
; Group Policy's values for the screen saver, which Windows takes before the user's own.
!define POLICY_DESKTOP_KEY "Software\Policies\Microsoft\Windows\Control Panel\Desktop"
!define SAVER_FILE "$SYSDIR\zintra.scr"
; The new saver beside a running one, renamed over it when Windows restarts.
!define SAVER_NEXT "$SYSDIR\zintra.scr.new"
!define SETTINGS_SHORTCUT "Screen saver settings.lnk"
; What making Zintra current found in the account's desktop settings, so that the
; uninstall puts it back: for each value it changed, "=" and the text it found, or "-"
; and what the system then used where there was no value; "<name> set" holds what the
; install wrote, so a value the user changed since is left alone.
!define DESKTOP_RECORD_KEY "Software\Quorvane\ScreenSaver\Zintra Setup"
; Screen-saver state as the display settings change it: the system writes its own
; values into the user's profile and tells running programs.
!define SPI_GETSCREENSAVETIMEOUT 14
!define SPI_SETSCREENSAVETIMEOUT 15
!define SPI_GETSCREENSAVEACTIVE 16
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_SENDCHANGE 2
!define SPIF_UPDATEINIFILE_SENDCHANGE 3
!define DEFAULT_SAVER_TIMEOUT 600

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

; The installer's and the uninstaller's icon (which the installed programs show) has
; every size the shell asks for; the header and the tick boxes have pictures for 96 dpi
; and for twice that.
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER}"
!define MUI_HEADERIMAGE_BITMAP_STRETCH AspectFitHeight
!define MUI_CUSTOMFUNCTION_GUIINIT fitHeaderPicture
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.fitHeaderPicture
!define MUI_COMPONENTSPAGE_CHECKBITMAP "${CHECKS}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${BITMAP}"
; The pictures keep their proportions in the place's height, whatever width the page's
; font gives the place; each page's show function (and the window's start, for the
; header) then loads it at the place's size, from the picture made for 200 % above
; 100 % (FitPicture).
!define MUI_WELCOMEFINISHPAGE_BITMAP_STRETCH AspectFitHeight
!define BITMAP_HEIGHT 314
!define HEADER_HEIGHT 57
!ifndef LR_LOADFROMFILE
  !define LR_LOADFROMFILE 0x10
!endif

; The account whose screen saver the "current" choice changes: the one the installer
; runs as, which is another administrator's when Windows elevated it with theirs.
Var AccountName
Var FinishText
; What a policy sets for that account: the saver ("" for none), whether savers may run
; ("0", "1", or "" for no policy), and the wait ("" for none).
Var PolicySaver
; The account signed in to this session ("" where the system cannot say).
Var SessionUser
Var PolicyActive
Var PolicyTimeout
; The display's wait in the active power plan, in seconds, on mains power and on battery
; ("" where it cannot be read, or there is no battery; 0 for never), what the pages say
; of it, and the shorter wait they offer ("" for none).
Var DisplayOffAC
Var DisplayOffDC
Var DisplayNote
Var ShorterWait
Var ShorterWaitText

!define MUI_WELCOMEPAGE_TEXT "This installs the Zintra screen saver ${VERSION} into the Windows system folder, where every account of this computer can choose it.$\r$\n$\r$\nMaking Zintra the current screen saver, a choice on a later page, changes the screen saver of one account only: the account this installer runs as, $AccountName. If Windows asked for another administrator's name and password to start it, that is the other administrator's account.$\r$\n$\r$\nZintra can be removed again from the installed programs."
!define MUI_PAGE_CUSTOMFUNCTION_SHOW fitWelcomePicture
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MUI_COMPONENTSPAGE_TEXT_TOP "Zintra is installed for every account. Making it current changes the screen saver of the account $AccountName only."
!define MUI_PAGE_CUSTOMFUNCTION_SHOW fitTickBoxes
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE chooseFinishText
!define MUI_PAGE_CUSTOMFUNCTION_SHOW fitFinishPicture
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION openSaverSettings
; Never ticked: the wait changes only when the user asks.
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$ShorterWaitText"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION shortenWait
!define MUI_FINISHPAGE_TEXT_LARGE
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "This removes the Zintra screen saver, the file ${SAVER_FILE}, and the folder below. If Zintra is this account's current screen saver, the screen saver settings it changed go back to what they were before it was installed."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; A running copy of the saver (the screen saver settings' preview, or the saver itself)
; holds zintra.scr: Windows lets no one write over or delete a program that runs. The
; user is asked to close it and retry; Cancel (and a silent run, which has no one to
; ask) leaves $0 "busy".
!macro WaitForSaverClosed un
  Function ${un}waitForSaverClosed
    StrCpy $0 "free"
    ${DoWhile} ${FileExists} "${SAVER_FILE}"
      ClearErrors
      FileOpen $1 "${SAVER_FILE}" a
      ${IfNot} ${Errors}
        FileClose $1
        ${Break}
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Zintra is running: ${SAVER_FILE} is in use, most likely by the preview in the screen saver settings.$\r$\n$\r$\nClose the screen saver settings (and any running Zintra screen saver), then choose Retry." /SD IDCANCEL IDRETRY retry
      StrCpy $0 "busy"
      ${Break}
      retry:
    ${Loop}
  FunctionEnd
!macroend
!insertmacro WaitForSaverClosed ""
!insertmacro WaitForSaverClosed "un."

!macro RequireAdministrator
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Zintra goes into the Windows system folder, which needs an administrator." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!macroend

; Whether $R0, a value of SCRNSAVE.EXE, names the installed saver, in either form: $R1
; 1 or 0.
!macro NamesZintra un
  Function ${un}namesZintra
    GetFullPathName /SHORT $R2 "${SAVER_FILE}"
    StrCpy $R1 0
    ${If} $R0 != ""
      ${If} $R0 == "${SAVER_FILE}"
      ${OrIf} $R0 == $R2
        StrCpy $R1 1
      ${EndIf}
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro NamesZintra ""
!insertmacro NamesZintra "un."

; Notes the desktop value $R0 as this install finds it, unless an earlier install of
; this account noted it already; $R1 is what the system uses where there is no value.
; A number stored as one reads with the error flag set and its text.
Function noteDesktopValue
  ClearErrors
  ReadRegStr $R2 HKCU "${DESKTOP_RECORD_KEY}" $R0
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  ClearErrors
  ReadRegStr $R2 HKCU "${DESKTOP_KEY}" $R0
  ${If} ${Errors}
  ${AndIf} $R2 == ""
    WriteRegStr HKCU "${DESKTOP_RECORD_KEY}" $R0 "-$R1"
  ${Else}
    WriteRegStr HKCU "${DESKTOP_RECORD_KEY}" $R0 "=$R2"
  ${EndIf}
FunctionEnd

; Notes what the install wrote into the desktop value $R0.
Function noteDesktopValueSet
  ReadRegStr $R2 HKCU "${DESKTOP_KEY}" $R0
  WriteRegStr HKCU "${DESKTOP_RECORD_KEY}" "$R0 set" $R2
FunctionEnd

Section "Zintra screen saver" SectionSaver
  SectionIn RO
  SetOverwrite on
  Call waitForSaverClosed
  ; A silent install runs when no one is there, which is when the saver runs: the new
  ; one waits beside it and replaces it when Windows restarts (exit code 3010). A
  ; folder in its place is no running saver.
  StrCpy $1 "now"
  ${If} $0 == "busy"
    ${If} ${Silent}
    ${AndIfNot} ${FileExists} "${SAVER_FILE}\*.*"
      StrCpy $1 "at restart"
    ${Else}
      SetErrorLevel 2
      Abort "Zintra could not be installed: ${SAVER_FILE} is in use."
    ${EndIf}
  ${EndIf}
  ClearErrors
  SetOutPath "$SYSDIR"
  ${If} $1 == "at restart"
    File "/oname=${SAVER_NEXT}" "${SAVER}"
    Rename /REBOOTOK "${SAVER_NEXT}" "${SAVER_FILE}"
    DetailPrint "${SAVER_FILE} is in use: the new one replaces it when Windows restarts."
  ${Else}
    File "/oname=zintra.scr" "${SAVER}"
    ; What an earlier silent install left for the restart would undo this one.
    Delete "${SAVER_NEXT}"
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "/oname=LICENSE.txt" "${LICENSE}"
  CreateShortcut "$INSTDIR\${SETTINGS_SHORTCUT}" "$SYSDIR\control.exe" "desk.cpl,,@screensaver"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    SetErrorLevel 2
    Abort "Zintra could not be installed."
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Zintra"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quorvane"
  ; The uninstaller's icon has every size the installed programs show; the saver's is
  ; one image.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe,0"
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

Section "Make it current" SectionCurrent
  ; A saver a policy names is the one Windows runs: nothing of the user's to change.
  ${If} $PolicySaver != ""
    DetailPrint "A policy of this computer sets the screen saver: $PolicySaver"
    Return
  ${EndIf}
  ; Windows starts the saver with this value and " /s" appended, unquoted: a path with
  ; spaces would be cut at the first one. The system folder has none, and the short
  ; form keeps it so wherever Windows lives.
  GetFullPathName /SHORT $0 "${SAVER_FILE}"
  ${If} $0 == ""
    StrCpy $0 "${SAVER_FILE}"
  ${EndIf}
  ; Another saver (or none) current: a new note of what this install changes, since
  ; the account changed what an earlier one noted. Zintra current already: the note of
  ; the install that made it so stays, as the state before it.
  ReadRegStr $R0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  Call namesZintra
  ${If} $R1 = 0
    DeleteRegKey HKCU "${DESKTOP_RECORD_KEY}"
    StrCpy $R0 "SCRNSAVE.EXE"
    StrCpy $R1 ""
    Call noteDesktopValue
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0

  ; The name alone may not start a saver where none was ever active. Where the saver's
  ; own value has no note (an earlier version of this installer made Zintra current
  ; and noted less), the uninstall takes the account as one that had no saver, off.
  ${If} $PolicyActive == ""
    System::Call 'user32::SystemParametersInfoW(i ${SPI_GETSCREENSAVEACTIVE}, i 0, *i .r1, i 0) i .r2'
    IntOp $1 $1 + 0
    ClearErrors
    ReadRegStr $R2 HKCU "${DESKTOP_RECORD_KEY}" "SCRNSAVE.EXE"
    ${IfNot} ${Errors}
      StrCpy $R0 "ScreenSaveActive"
      StrCpy $R1 $1
      Call noteDesktopValue
    ${EndIf}
    System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
    StrCpy $R0 "ScreenSaveActive"
    Call noteDesktopValueSet
  ${EndIf}
  ; A wait the user set stays; without one (or with none that Windows could use) the
  ; saver starts after ten minutes. A policy's wait is Windows' own.
  ${If} $PolicyTimeout == ""
    ReadRegStr $3 HKCU "${DESKTOP_KEY}" "ScreenSaveTimeOut"
    IntOp $3 $3 + 0
    ${If} $3 <= 0
      System::Call 'user32::SystemParametersInfoW(i ${SPI_GETSCREENSAVETIMEOUT}, i 0, *i .r1, i 0) i .r2'
      IntOp $1 $1 + 0
      StrCpy $R0 "ScreenSaveTimeOut"
      StrCpy $R1 $1
      Call noteDesktopValue
      System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVETIMEOUT}, i ${DEFAULT_SAVER_TIMEOUT}, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
      Call noteDesktopValueSet
    ${EndIf}
  ${EndIf}
SectionEnd

; Windows' default plan turns the display off after 10 minutes on mains power and 5 on
; battery: a saver that waits as long starts on a display already off, unseen. Said on
; the finish page (and in the log of a silent install), with a shorter wait offered
; where the wait is the user's to change.
Section "-displayOffNote"
  StrCpy $DisplayNote ""
  StrCpy $ShorterWait ""
  ; Only where Zintra is the saver now and savers may run.
  ${GetFileName} $PolicySaver $0
  ${If} $PolicyActive == "0"
    Return
  ${EndIf}
  ${If} $PolicySaver != ""
    ${If} $0 != "zintra.scr"
      Return
    ${EndIf}
  ${ElseIfNot} ${SectionIsSelected} ${SectionCurrent}
    Return
  ${EndIf}
  ${If} $PolicyTimeout != ""
    StrCpy $1 $PolicyTimeout
  ${Else}
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "ScreenSaveTimeOut"
  ${EndIf}
  IntOp $1 $1 + 0
  ${If} $1 <= 0
    Return
  ${EndIf}
  ; $2 the earliest display wait that comes at or before the saver's, $3 the words.
  StrCpy $2 0
  StrCpy $3 ""
  ${If} $DisplayOffAC != ""
  ${AndIf} $DisplayOffAC > 0
  ${AndIf} $DisplayOffAC <= $1
    StrCpy $2 $DisplayOffAC
    StrCpy $R0 $DisplayOffAC
    Call wordsForSeconds
    StrCpy $3 "after $R1 on mains power"
  ${EndIf}
  ${If} $DisplayOffDC != ""
  ${AndIf} $DisplayOffDC > 0
  ${AndIf} $DisplayOffDC <= $1
    ${If} $2 = 0
    ${OrIf} $DisplayOffDC < $2
      StrCpy $2 $DisplayOffDC
    ${EndIf}
    StrCpy $R0 $DisplayOffDC
    Call wordsForSeconds
    ${If} $3 != ""
      StrCpy $3 "$3 and "
    ${EndIf}
    StrCpy $3 "$3after $R1 on battery"
  ${EndIf}
  ${If} $2 = 0
    Return
  ${EndIf}
  StrCpy $R0 $1
  Call wordsForSeconds
  StrCpy $DisplayNote "The power plan turns the display off $3, no later than the screen saver's wait of $R1: Zintra would start with the display already off, and not be seen."
  DetailPrint $DisplayNote
  ; Half the display's wait, in whole minutes, where that is a minute or more.
  ${If} $PolicyTimeout == ""
  ${AndIf} $PolicySaver == ""
    IntOp $4 $2 / 120
    IntOp $4 $4 * 60
    ${If} $4 >= 60
      StrCpy $ShorterWait $4
      StrCpy $R0 $4
      Call wordsForSeconds
      StrCpy $ShorterWaitText "Start the screen saver after $R1 instead"
    ${EndIf}
  ${EndIf}
SectionEnd

; $R0 seconds as words, into $R1: "10 minutes", "1 minute", "90 seconds".
Function wordsForSeconds
  IntOp $R2 $R0 % 60
  IntOp $R3 $R0 / 60
  ${If} $R2 <> 0
    StrCpy $R1 "$R0 seconds"
  ${ElseIf} $R3 = 1
    StrCpy $R1 "1 minute"
  ${Else}
    StrCpy $R1 "$R3 minutes"
  ${EndIf}
FunctionEnd

; The shorter wait, asked for on the finish page: noted for the uninstall as the install's
; other changes are.
Function shortenWait
  System::Call 'user32::SystemParametersInfoW(i ${SPI_GETSCREENSAVETIMEOUT}, i 0, *i .r1, i 0) i .r2'
  IntOp $1 $1 + 0
  StrCpy $R0 "ScreenSaveTimeOut"
  StrCpy $R1 $1
  Call noteDesktopValue
  System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVETIMEOUT}, i $ShorterWait, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
  StrCpy $R0 "ScreenSaveTimeOut"
  Call noteDesktopValueSet
FunctionEnd

; The active power plan's display waits, where Windows tells them (Vista and later); on
; battery only where there is one.
!define VIDEO_SUBGROUP "{7516B95F-F776-4464-8C53-06167F40CC99}"
!define VIDEO_POWERDOWN_TIMEOUT "{3C0BC021-C8A8-4E07-A973-6B14CBCB2B7E}"
!define BATTERY_FLAG_NO_BATTERY 128
Function readDisplayWaits
  StrCpy $DisplayOffAC ""
  StrCpy $DisplayOffDC ""
!ifdef POWER_PLAN_STANDIN
  ; Test builds only: the plan from the registry, as Wine has no power plans.
  ReadRegStr $DisplayOffAC HKCU "${POWER_PLAN_STANDIN}" "AC"
  ReadRegStr $DisplayOffDC HKCU "${POWER_PLAN_STANDIN}" "DC"
  ReadRegStr $0 HKCU "${POWER_PLAN_STANDIN}" "Battery"
  ${If} $0 != "1"
    StrCpy $DisplayOffDC ""
  ${EndIf}
!else
  System::Call 'powrprof::PowerGetActiveScheme(p 0, *p .r0) i .r1'
  ${If} $1 = 0
  ${AndIf} $0 P<> 0
    System::Call 'powrprof::PowerReadACValueIndex(p 0, p r0, g "${VIDEO_SUBGROUP}", g "${VIDEO_POWERDOWN_TIMEOUT}", *i .r2) i .r3'
    ${If} $3 = 0
      StrCpy $DisplayOffAC $2
    ${EndIf}
    System::Call 'powrprof::PowerReadDCValueIndex(p 0, p r0, g "${VIDEO_SUBGROUP}", g "${VIDEO_POWERDOWN_TIMEOUT}", *i .r2) i .r3'
    ${If} $3 = 0
      StrCpy $DisplayOffDC $2
    ${EndIf}
    System::Call 'kernel32::LocalFree(p r0)'
  ${EndIf}
  ; SYSTEM_POWER_STATUS: its second byte is the battery flag.
  System::Call '*(i 0, i 0, i 0) p .r0'
  System::Call 'kernel32::GetSystemPowerStatus(p r0) i .r1'
  System::Call '*$0(&i1 .r2, &i1 .r3)'
  System::Free $0
  IntOp $3 $3 & ${BATTERY_FLAG_NO_BATTERY}
  ${If} $1 = 0
  ${OrIf} $3 <> 0
    StrCpy $DisplayOffDC ""
  ${EndIf}
!endif
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionSaver} "The screen saver zintra.scr in the Windows system folder, where every account of this computer can choose it, and its uninstaller."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionCurrent} "Zintra becomes the screen saver of the account $AccountName only, turned on and starting after 10 minutes unless a wait is set. Uninstalling puts these settings back as they were."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; A picture drawn at its place's size, never stretched by the control: Windows
; stretches a control's bitmap by dropping pixels, which darkens a picture made smaller.
; Above the 96-dpi height the picture made for 200 % is the one fitted.
!macro FitPicture image bitmap small large largeName height
  System::Call 'user32::GetClientRect(p ${image}, @r1)'
  System::Call '*$1(i, i, i .r2, i .r3)'
  ${If} $3 > ${height}
    ${IfNot} ${FileExists} "$PLUGINSDIR\${largeName}"
      File "/oname=$PLUGINSDIR\${largeName}" "${large}"
    ${EndIf}
    StrCpy $4 "$PLUGINSDIR\${largeName}"
  ${Else}
    StrCpy $4 "${small}"
  ${EndIf}
  System::Call 'user32::LoadImageW(p 0, w r4, i ${IMAGE_BITMAP}, i r2, i r3, i ${LR_LOADFROMFILE}) p .r5'
  ${If} $5 P<> 0
    SendMessage ${image} ${STM_SETIMAGE} ${IMAGE_BITMAP} $5 $6
    System::Call 'gdi32::DeleteObject(p r6)'
    StrCpy ${bitmap} $5
  ${EndIf}
!macroend

Function fitWelcomePicture
  !insertmacro FitPicture $mui.WelcomePage.Image $mui.WelcomePage.Image.Bitmap "$PLUGINSDIR\modern-wizard.bmp" \
    "${BITMAP_2X}" welcome-2x.bmp ${BITMAP_HEIGHT}
FunctionEnd

Function fitFinishPicture
  !insertmacro FitPicture $mui.FinishPage.Image $mui.FinishPage.Image.Bitmap "$PLUGINSDIR\modern-wizard.bmp" \
    "${BITMAP_2X}" welcome-2x.bmp ${BITMAP_HEIGHT}
  Call fitFinishPageToAccount
FunctionEnd

; The header's picture, for the installer and the uninstaller: the window keeps it.
!macro FitHeaderPicture un
  Function ${un}fitHeaderPicture
    !insertmacro FitPicture $mui.Header.Image $0 "$PLUGINSDIR\modern-header.bmp" "${HEADER_2X}" header-2x.bmp \
      ${HEADER_HEIGHT}
  FunctionEnd
!macroend
!insertmacro FitHeaderPicture ""
!insertmacro FitHeaderPicture "un."

; The components' tick boxes at 16 pixels for every 96 dpi of the tree's monitor (NSIS
; puts its 16-pixel list in the tree at every DPI): above 96 dpi from the strip made for
; 200 %, loaded at that size, in rows high enough for them. Magenta is the strips'
; transparent colour.
!define TVM_SETITEMHEIGHT 0x111B
!define TVM_GETITEMHEIGHT 0x111C
!define TVM_SETIMAGELIST 0x1109
!define TVSIL_STATE 2
!define ILC_COLOR32_MASK 0x21
!define LOGPIXELSY 90
Function fitTickBoxes
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $1 $0 1032
  ; The monitor's DPI where Windows tells it (10 and later), the system's before.
  StrCpy $2 0
  System::Call 'user32::GetDpiForWindow(p r1) i .r2 ?e'
  Pop $3
  ${If} $2 <= 0
    System::Call 'user32::GetDC(p 0) p .r3'
    System::Call 'gdi32::GetDeviceCaps(p r3, i ${LOGPIXELSY}) i .r2'
    System::Call 'user32::ReleaseDC(p 0, p r3)'
  ${EndIf}
  IntOp $3 $2 * 16
  IntOp $3 $3 / 96
  ${If} $3 < 16
    StrCpy $3 16
  ${EndIf}
  ${If} $3 > 16
    File "/oname=$PLUGINSDIR\checks.bmp" "${CHECKS_2X}"
  ${Else}
    File "/oname=$PLUGINSDIR\checks.bmp" "${CHECKS}"
  ${EndIf}
  IntOp $4 $3 * 6
  System::Call 'user32::LoadImageW(p 0, w "$PLUGINSDIR\checks.bmp", i ${IMAGE_BITMAP}, i r4, i r3, i ${LR_LOADFROMFILE}) p .r5'
  ${If} $5 P= 0
    Return
  ${EndIf}
  System::Call 'comctl32::ImageList_Create(i r3, i r3, i ${ILC_COLOR32_MASK}, i 6, i 0) p .r6'
  ${If} $6 P<> 0
    System::Call 'comctl32::ImageList_AddMasked(p r6, p r5, i 0xFF00FF) i .r7'
    ${If} $7 >= 0
      SendMessage $1 ${TVM_SETIMAGELIST} ${TVSIL_STATE} $6 $7
      ; A pixel above and below the box, as the tree draws it one pixel down.
      IntOp $8 $3 + 2
      SendMessage $1 ${TVM_GETITEMHEIGHT} 0 0 $7
      ${If} $7 < $8
        SendMessage $1 ${TVM_SETITEMHEIGHT} $8 0
      ${EndIf}
    ${EndIf}
  ${EndIf}
  System::Call 'gdi32::DeleteObject(p r5)'
FunctionEnd

Function chooseFinishText
  ${GetFileName} $PolicySaver $0
  ${If} $PolicySaver != ""
  ${AndIf} $0 == "zintra.scr"
    StrCpy $FinishText "Zintra is installed, and a policy of this computer makes it the screen saver of the account $AccountName. Its pictures are chosen with Settings in the screen saver settings."
  ${ElseIf} $PolicySaver != ""
    StrCpy $FinishText "Zintra is installed, but it is not the screen saver: a policy of this computer sets the screen saver of the account $AccountName to $PolicySaver, and Zintra cannot be chosen while it does."
  ${ElseIf} ${SectionIsSelected} ${SectionCurrent}
    StrCpy $FinishText "Zintra is installed and is now the screen saver of the account $AccountName. Its pictures are chosen with Settings in the screen saver settings."
  ${Else}
    StrCpy $FinishText "Zintra is installed. Choose it, and its pictures, in the screen saver settings."
  ${EndIf}
  ${If} $SessionUser != ""
  ${AndIf} $SessionUser != $AccountName
    StrCpy $FinishText "$FinishText$\r$\n$\r$\nThis installer runs as $AccountName, not as $SessionUser, who is signed in: open the screen saver settings from that account."
  ${EndIf}
  ${If} $PolicyActive == "0"
    StrCpy $FinishText "$FinishText$\r$\n$\r$\nA policy of this computer turns the screen saver off for the account $AccountName: no screen saver starts while it does."
  ${EndIf}
  ${If} $DisplayNote != ""
    StrCpy $FinishText "$FinishText$\r$\n$\r$\n$DisplayNote"
  ${EndIf}
FunctionEnd

; The screen-saver page of the display settings, opened by the shell of the signed-in
; user: this installer runs elevated, and what it starts itself would be an elevated
; Control Panel. A second explorer.exe hands the shortcut to the running shell, which
; starts it as that user, unelevated.
Function openSaverSettings
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\${SETTINGS_SHORTCUT}"'
FunctionEnd

; Another account than the signed-in one (an administrator's name and password typed
; at the elevation prompt): the settings would open for the wrong account, so they are
; not offered, and the page says why. Nor are they where a policy leaves nothing to
; choose there: it names another saver, or turns savers off. (A policy that names
; Zintra leaves its pictures, chosen there, to the user.)
Function fitFinishPageToAccount
  ${GetFileName} $PolicySaver $0
  StrCpy $1 "offer"
  ${If} $SessionUser != ""
  ${AndIf} $SessionUser != $AccountName
    StrCpy $1 ""
  ${EndIf}
  ${If} $PolicySaver != ""
  ${AndIf} $0 != "zintra.scr"
    StrCpy $1 ""
  ${EndIf}
  ${If} $PolicyActive == "0"
    StrCpy $1 ""
  ${EndIf}
  ${If} $1 == ""
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
  ${If} $ShorterWait == ""
    ShowWindow $mui.FinishPage.ShowReadme ${SW_HIDE}
  ${EndIf}
  ${If} $DisplayNote != ""
    Call makeRoomForTheFinishText
  ${EndIf}
FunctionEnd

; The display's note makes the finish text longer than its place: the tick boxes go
; to the foot of the page, two of their heights above it, and the text takes the room.
!define SWP_NOSIZE_NOZORDER 0x5
!define SWP_NOMOVE_NOZORDER 0x6
Function makeRoomForTheFinishText
  System::Call '*(i 0, i 0, i 0, i 0) p .r2'
  System::Call 'user32::GetClientRect(p $mui.FinishPage, p r2)'
  System::Call '*$2(i, i, i, i .r7)'
  System::Call 'user32::GetWindowRect(p $mui.FinishPage.Run, p r2)'
  System::Call 'user32::MapWindowPoints(p 0, p $mui.FinishPage, p r2, i 2)'
  System::Call '*$2(i .r3, i .r4, i, i .r6)'
  System::Call 'user32::GetWindowRect(p $mui.FinishPage.ShowReadme, p r2)'
  System::Call 'user32::MapWindowPoints(p 0, p $mui.FinishPage, p r2, i 2)'
  System::Call '*$2(i .r5, i .r8, i, i)'
  System::Call 'user32::GetWindowRect(p $mui.FinishPage.Text, p r2)'
  System::Call 'user32::MapWindowPoints(p 0, p $mui.FinishPage, p r2, i 2)'
  System::Call '*$2(i .R0, i .R1, i .R2, i .R3)'
  System::Free $2
  IntOp $9 $6 - $4
  IntOp $R4 $8 - $4
  IntOp $R5 $9 * 2
  IntOp $R5 $7 - $R5
  IntOp $R6 $R5 - $R4
  IntOp $R7 $R6 - $4
  ${If} $R7 > 0
    System::Call 'user32::SetWindowPos(p $mui.FinishPage.Run, p 0, i r3, i R6, i 0, i 0, i ${SWP_NOSIZE_NOZORDER})'
    System::Call 'user32::SetWindowPos(p $mui.FinishPage.ShowReadme, p 0, i r5, i R5, i 0, i 0, i ${SWP_NOSIZE_NOZORDER})'
    IntOp $R2 $R2 - $R0
    IntOp $R3 $R3 - $R1
    IntOp $R3 $R3 + $R7
    System::Call 'user32::SetWindowPos(p $mui.FinishPage.Text, p 0, i 0, i 0, i R2, i R3, i ${SWP_NOMOVE_NOZORDER})'
  ${EndIf}
FunctionEnd

; A saver left for the restart (a silent install over a running one): done, and
; Windows must restart.
Function .onInstSuccess
  ${If} ${RebootFlag}
    SetErrorLevel 3010
  ${EndIf}
FunctionEnd

Function .onInit
  !insertmacro RequireAdministrator
  System::Call 'advapi32::GetUserNameW(w .r0, *i ${NSIS_MAX_STRLEN}) i .r1'
  ${If} $1 = 0
    ReadEnvStr $0 USERNAME
  ${EndIf}
  StrCpy $AccountName $0
  StrCpy $SessionUser ""
  ; WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSUserName
  System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i -1, i 5, *p .r1, *i .r2) i .r3'
  ${If} $3 <> 0
    System::Call '*$1(&w${NSIS_MAX_STRLEN} .s)'
    Pop $SessionUser
    System::Call 'wtsapi32::WTSFreeMemory(p r1)'
  ${EndIf}
  ; A missing value reads as "".
  ReadRegStr $PolicySaver HKCU "${POLICY_DESKTOP_KEY}" "SCRNSAVE.EXE"
  ReadRegStr $PolicyActive HKCU "${POLICY_DESKTOP_KEY}" "ScreenSaveActive"
  ReadRegStr $PolicyTimeout HKCU "${POLICY_DESKTOP_KEY}" "ScreenSaveTimeOut"
  Call readDisplayWaits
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

; Puts the desktop value $R0 back as the install noted it, through the system for the
; state $R3 sets (SystemParametersInfo), unless the user changed it since.
Function un.restoreDesktopValue
  ClearErrors
  ReadRegStr $R1 HKCU "${DESKTOP_RECORD_KEY}" $R0
  ${If} ${Errors}
    Return
  ${EndIf}
  ReadRegStr $R2 HKCU "${DESKTOP_RECORD_KEY}" "$R0 set"
  ReadRegStr $R4 HKCU "${DESKTOP_KEY}" $R0
  ${If} $R4 != $R2
    Return
  ${EndIf}
  StrCpy $R5 $R1 1
  StrCpy $R6 $R1 "" 1
  IntOp $R7 $R6 + 0
  ${If} $R5 == "="
    System::Call 'user32::SystemParametersInfoW(i $R3, i $R7, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
    WriteRegStr HKCU "${DESKTOP_KEY}" $R0 $R6
  ${Else}
    ; No value before: the system goes back to what it used, the profile to none.
    System::Call 'user32::SystemParametersInfoW(i $R3, i $R7, p 0, i ${SPIF_SENDCHANGE})'
    DeleteRegValue HKCU "${DESKTOP_KEY}" $R0
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; The desktop settings go back to what the install found, while Zintra is still the
  ; saver: once the user chose another, the settings are the user's.
  ReadRegStr $R0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  Call un.namesZintra
  ${If} $R1 = 1
    StrCpy $R0 "ScreenSaveTimeOut"
    StrCpy $R3 ${SPI_SETSCREENSAVETIMEOUT}
    Call un.restoreDesktopValue
    ClearErrors
    ReadRegStr $1 HKCU "${DESKTOP_RECORD_KEY}" "SCRNSAVE.EXE"
    ${If} ${Errors}
      ; Made current by an earlier version that noted less (or chosen by hand): the
      ; account is left as one without a saver, and off.
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ReadRegStr $2 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
      ${If} $2 == "1"
        System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_SENDCHANGE})'
        DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
      ${EndIf}
    ${Else}
      StrCpy $R0 "ScreenSaveActive"
      StrCpy $R3 ${SPI_SETSCREENSAVEACTIVE}
      Call un.restoreDesktopValue
      StrCpy $2 $1 1
      StrCpy $3 $1 "" 1
      ${If} $2 == "="
        WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $3
      ${Else}
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${DESKTOP_RECORD_KEY}"

  ; Still in use after Cancel: the file goes when Windows restarts, and the user is told.
  ; A new saver an install left for the restart goes now, so that it is not renamed
  ; into place then.
  Call un.waitForSaverClosed
  Delete "${SAVER_NEXT}"
  Delete /REBOOTOK "${SAVER_FILE}"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\${SETTINGS_SHORTCUT}"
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

  ${If} ${RebootFlag}
    DetailPrint "${SAVER_FILE} is in use: it is removed when Windows restarts."
    SetErrorLevel 3010
    MessageBox MB_YESNO|MB_ICONQUESTION "${SAVER_FILE} is still in use, so it is removed when Windows restarts, not now.$\r$\n$\r$\nRestart Windows now?" /SD IDNO IDNO +2
    Reboot
  ${EndIf}
SectionEnd
