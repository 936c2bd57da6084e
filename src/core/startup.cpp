// Start-up: one copy per session, the switches, the data files, the main
// window and its first timers. End: the last settings save.
#include "core/startup.h"

#include <commctrl.h>

#include <cstring>

#include "core/alarm_execution.h"
#include "core/main_window.h"
#include "core/remote_control.h"
#include "core/user_interface_win32.h"
#include "platform/clock.h"
#include "platform/system_info.h"
#include "platform/win32/system_library.h"
#include "resource.h"
#include "schedule/resume_point.h"
#include "schedule/scheduler_state.h"
#include "schedule/wake_for_alarms.h"
#include "storage/data_locations.h"
#include "storage/extra_settings.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/dialogs/missed_alarms_window.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/window_rules.h"
#include "util/command_line.h"
#include "util/text.h"
#include "util/time_value.h"
#include "util/version.h"

namespace {

constexpr const char* kWindowClass = "AlarmBox";
constexpr const char* kWindowTitle = TOCKWISE_TITLE;

void applySwitches(const StartupSwitches& switches) {
    mainWindowState.autoExitRequested = switches.autoExit;
    windowState.stealthState = switches.stealth;
    if (switches.databaseGiven) {
        copyText(switches.databasePath, dataLocations.databasePath);
    }
    dataLocations.usePerUserFolder = switches.usePerUserFolder;
}

void registerWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    // 48 bytes in a 32-bit build; the 64-bit structure is 80.
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = app.smallIcon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExA(&windowClass);
}

// The saved placement; a record that never held one (length 0) would make
// SetWindowPlacement fail and leave the window hidden, so show it plainly then.
void showWithSavedPlacement() {
    WINDOWPLACEMENT placement;
    std::memcpy(&placement, settings.mainWindowPlacement, sizeof(placement));
    if (placement.length == sizeof(placement) && SetWindowPlacement(app.mainWindow, &placement)) {
        return;
    }
    ShowWindow(app.mainWindow, SW_SHOW);
}

}  // namespace

void showAtStart(bool firstRun, bool quiet) {
    // The clock tick is armed by the show (WM_SHOWWINDOW): a "/q" start
    // stays hidden and idle until the window is first shown.
    if (firstRun) {
        ShowWindow(app.mainWindow, SW_SHOW);
    } else if (!quiet) {
        windowState.visible = true;
        showWithSavedPlacement();
    }
}

bool takeInstanceMutex() {
    CreateMutexA(nullptr, FALSE, "Tockwise.exe");
    return GetLastError() != ERROR_ALREADY_EXISTS;
}

void enableSystemTimePrivilege() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    LookupPrivilegeValueA(nullptr, "SeSystemtimePrivilege", &privileges.Privileges[0].Luid);
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    if (token) CloseHandle(token);
}

StartupOutcome startProgram(HINSTANCE instance) {
    app.instance = instance;
    installWin32UserInterface();
    const bool firstInstance = takeInstanceMutex();
    // A command for the running instance (/add, /export=, /import=) is
    // handed over; with none running, this start becomes it, in the tray.
    const RemoteStart remote = handleRemoteStart(!firstInstance);
    if (remote == RemoteStart::Handled) return StartupCommandHandled;
    if (!firstInstance) return StartupSecondInstance;

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_DATE_CLASSES | ICC_INTERNET_CLASSES;
    InitCommonControlsEx(&controls);

    StartupSwitches switches;
    // A command's own arguments are no switches ("/b=" in an alarm's text).
    if (remote == RemoteStart::NoCommand)
        parseStartupSwitches(GetCommandLineA(), &switches);
    else
        switches.quiet = true;
    applySwitches(switches);
    reportCutSwitches(switches);

    locateDirectories(dataLocations.usePerUserFolder);
    int firstRun = startupDatabase(switches.databaseGiven);
    if (firstRun < 0) return StartupRefused;
    // Beside the settings, in the data directory the settings have settled.
    loadExtraSettings();

    char systemText[600];
    app.win2000OrLater = describeSystem(systemText, sizeof(systemText)) >= 16;

    // The tray's icon size, which grows with the scale of the screen.
    const int icon = GetSystemMetrics(SM_CXSMICON);
    app.smallIcon =
        static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_TOCKWISE), IMAGE_ICON,
                                      icon > 0 ? icon : 16, icon > 0 ? icon : 16, LR_DEFAULTCOLOR));
    registerWindowClass(instance);
    // WM_CREATE builds the child windows and the tray icon once those exist.
    // 520 x 400 at 100%, as large again on a scaled screen.
    const int dpi = windowDpi(nullptr);
    app.mainWindow =
        CreateWindowExA(0, kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW, scaleForDpi(100, dpi),
                        scaleForDpi(100, dpi), scaleForDpi(520, dpi), scaleForDpi(400, dpi),
                        nullptr, nullptr, instance, nullptr);
    installAlarmExecution();

    windowState.listRefreshRequested = true;
    scheduler.alarmArmed = false;
    resumeAtLastRun();
    scheduler.state = StartingUp;

    uiSetTimer(RescanTimer, kFirstRescanMs);
    showAtStart(firstRun == 1, switches.quiet);

    enableSystemTimePrivilege();
    if (settings.backupOnStartup) uiSetTimer(BackupTimer, kBackupDelayMs);
    armDayChangeTimer();
    if (remote == RemoteStart::RunHere) runPendingCommand();
    return StartupRunning;
}

void runMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (translateMainWindowKey(&msg)) continue;
        if (IsDialogMessageA(app.mainWindow, &msg) || handleMissedAlarmsMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void endProgram() {
    settleScanTimeAtEnd();
    cancelWakeTimer();
    saveSettingsOrSay(true);
    saveExtraSettings();
    comThreadEnd();
}
