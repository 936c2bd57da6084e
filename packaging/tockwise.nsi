; The Tockwise installer, built by scripts/package.sh with Debian's makensis:
;   makensis -DVERSION=1.27 -DVERSION_FULL=1.27.0.5 -DSTAGE=dir -DOUTFILE=file -DICON=file tockwise.nsi
; STAGE holds what is installed: Tockwise.exe, ReadMe.htm, Guide\*.png, TokAuto.txt.
;
; Per user, without administrator rights: the program goes into
; %LOCALAPPDATA%\Programs\Tockwise, the shortcut into the user's Start menu,
; the uninstall entry and the Run value under HKCU. The alarms and settings
; live elsewhere (%APPDATA%\Brellin\Tockwise, written by the program itself),
; so installing over an older version and uninstalling keep them; only the
; uninstaller's box removes them.
;
; Silent use: setup.exe /S [/AUTOSTART=0] [/D=folder]; Uninstall.exe /S [/REMOVEDATA]

Unicode true
; The 64-bit stub: Tockwise.exe is 64-bit, and a 64-bit-only Wine runs no 32-bit stub.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define PRODUCT "Tockwise"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tockwise"
; The value the Options sheet's "Auto-Start" writes: same name, same quoted command.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Tockwise.exe"
; The program's main window class and its "Exit" command (menu id 2002).
!define MAIN_WINDOW_CLASS "AlarmBox"
!define EXIT_COMMAND 2002
; Held by a running Tockwise until its process has ended.
!define INSTANCE_MUTEX "Tockwise.exe"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
UninstallCaption "${PRODUCT} ${VERSION} Uninstall"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tockwise"
; An earlier installation is updated where it is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_FULL}"
VIFileVersion "${VERSION_FULL}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION_FULL}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PRODUCT}"

Var AutoStart        ; 1: write the Run value
Var AutoStartBox
Var RemoveData       ; 1: the uninstaller also removes the alarms and settings
Var RemoveDataBox

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "Welcome to ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} is an alarm clock, reminder and scheduler that waits in the notification area of the taskbar.$\r$\n$\r$\nIt is installed for you alone, in your own profile: no administrator rights are needed.$\r$\n$\r$\nIf ${PRODUCT} is running, setup asks it to exit first. Your alarms and settings are kept.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
Page custom startupPage startupPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tockwise.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\ReadMe.htm"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Read the user guide"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.dataPage un.dataPageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; --- the running program ------------------------------------------------------

; Asks a running Tockwise to exit (its "Exit" command saves its settings) and
; waits until its process has ended, so its files can be replaced. Leaves 1
; on the stack when it is gone (or never ran), 0 when it is still running.
!macro closeRunningProgram un
Function ${un}closeRunningProgram
    Push $0
    Push $1
    Push $2
    FindWindow $0 "${MAIN_WINDOW_CLASS}" ""
    ${If} $0 <> 0
        DetailPrint "Asking the running ${PRODUCT} to exit..."
        SendMessage $0 ${WM_COMMAND} ${EXIT_COMMAND} 0 /TIMEOUT=5000
    ${EndIf}
    ; Up to 15 s: the window goes first, the mutex when the process has ended.
    StrCpy $2 0
    ${Do}
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p .r1'
        ${If} $1 == 0
            StrCpy $0 1
            ${Break}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r1)'
        ${If} $2 >= 75
            StrCpy $0 0
            ${Break}
        ${EndIf}
        Sleep 200
        IntOp $2 $2 + 1
    ${Loop}
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
!macroend
!insertmacro closeRunningProgram ""
!insertmacro closeRunningProgram "un."

!macro requireProgramClosed un
    ${Do}
        Call ${un}closeRunningProgram
        Pop $0
        ${If} $0 = 1
            ${Break}
        ${EndIf}
        ${If} ${Silent}
            DetailPrint "${PRODUCT} is still running; nothing was changed."
            SetErrorLevel 2
            Quit
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is still running.$\r$\n$\r$\nChoose Exit on the menu of its icon in the notification area, then Retry." IDRETRY +3
        SetErrorLevel 2
        Quit
    ${Loop}
!macroend

; --- install ------------------------------------------------------------------

Function .onInit
    SetShellVarContext current
    ; A fresh installation starts with Windows (alarms ring only while the
    ; program runs); an update keeps the user's choice.
    StrCpy $AutoStart 1
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        ClearErrors
        ReadRegStr $1 HKCU "${RUN_KEY}" "${RUN_VALUE}"
        ${If} ${Errors}
            StrCpy $AutoStart 0
        ${EndIf}
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AUTOSTART=" $1
    ${IfNot} ${Errors}
        ${If} $1 == "0"
            StrCpy $AutoStart 0
        ${Else}
            StrCpy $AutoStart 1
        ${EndIf}
    ${EndIf}
FunctionEnd

Function startupPage
    !insertmacro MUI_HEADER_TEXT "Start with Windows" "Choose whether ${PRODUCT} starts when you log on."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 95% 36u "Alarms ring only while ${PRODUCT} runs. Started with Windows, it waits in the notification area, and alarms missed while the computer was off ring when it starts."
    Pop $0
    ${NSD_CreateCheckbox} 0 44u 100% 12u "&Start ${PRODUCT} when I log on to Windows"
    Pop $AutoStartBox
    ${If} $AutoStart = 1
        ${NSD_Check} $AutoStartBox
    ${EndIf}
    ${NSD_CreateLabel} 0 66u 100% 24u "You can change this later: Options, Misc page, Auto-Start."
    Pop $0
    nsDialogs::Show
FunctionEnd

Function startupPageLeave
    ${NSD_GetState} $AutoStartBox $0
    ${If} $0 = ${BST_CHECKED}
        StrCpy $AutoStart 1
    ${Else}
        StrCpy $AutoStart 0
    ${EndIf}
FunctionEnd

Section "${PRODUCT}" SectionProgram
    SectionIn RO
    !insertmacro requireProgramClosed ""

    SetOutPath "$INSTDIR"
    File "${STAGE}/Tockwise.exe"
    File "${STAGE}/ReadMe.htm"
    File "${STAGE}/TokAuto.txt"
    ; An older guide's pictures go: the guide names only the current ones.
    RMDir /r "$INSTDIR\Guide"
    SetOutPath "$INSTDIR\Guide"
    File "${STAGE}/Guide/*.png"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Tockwise.exe" "" "$INSTDIR\Tockwise.exe" 0 \
        SW_SHOWNORMAL "" "Alarm clock, reminder and scheduler"

    ${If} $AutoStart = 1
        WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\Tockwise.exe" /q'
    ${Else}
        DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${EndIf}

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_FULL}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tockwise.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Readme" "$INSTDIR\ReadMe.htm"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; --- uninstall ----------------------------------------------------------------

Function un.onInit
    SetShellVarContext current
    StrCpy $RemoveData 0
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVEDATA" $1
    ${IfNot} ${Errors}
        StrCpy $RemoveData 1
    ${EndIf}
FunctionEnd

Function un.dataPage
    !insertmacro MUI_HEADER_TEXT "Your alarms and settings" "Choose whether to keep them."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 95% 36u "Your alarms, settings and log are kept, so that a later installation finds them again. They are in $APPDATA\Brellin\Tockwise."
    Pop $0
    ${NSD_CreateCheckbox} 0 44u 100% 12u "&Remove my alarms, settings and log as well"
    Pop $RemoveDataBox
    ${If} $RemoveData = 1
        ${NSD_Check} $RemoveDataBox
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function un.dataPageLeave
    ${NSD_GetState} $RemoveDataBox $0
    ${If} $0 = ${BST_CHECKED}
        StrCpy $RemoveData 1
    ${Else}
        StrCpy $RemoveData 0
    ${EndIf}
FunctionEnd

; The data files the program writes beside itself when it keeps its data in
; its own folder ("/d=", or "Tockwise Directory" in Options).
!macro removeDataFilesIn folder
    Delete "${folder}\sTokAlm.dat"
    Delete "${folder}\sTokAlm.dat Bak"
    Delete "${folder}\sTokAlm.dat Journal"
    Delete "${folder}\Tockwise.ini"
    Delete "${folder}\dTokAlm.dat"
    Delete "${folder}\dTokAlm.dat Bak"
    Delete "${folder}\dLog.txt"
    Delete "${folder}\dLogOld.txt"
!macroend

Section "Uninstall"
    !insertmacro requireProgramClosed "un."

    ; Only what setup put there: data kept in the program folder stays.
    Delete "$INSTDIR\Tockwise.exe"
    Delete "$INSTDIR\ReadMe.htm"
    Delete "$INSTDIR\TokAuto.txt"
    RMDir /r "$INSTDIR\Guide"
    Delete "$INSTDIR\Uninstall.exe"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"

    ${If} $RemoveData = 1
        DetailPrint "Removing the alarms, settings and log"
        RMDir /r "$APPDATA\Brellin\Tockwise"
        RMDir "$APPDATA\Brellin"
        !insertmacro removeDataFilesIn "$INSTDIR"
    ${EndIf}
    RMDir "$INSTDIR"
SectionEnd
