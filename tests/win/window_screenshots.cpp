// For the README's screenshots (scripts/window_screenshots.sh): the main
// window in each view, its two menus, and the editor on alarms of several
// actions, over a sample database, each shown for a few seconds.
#include "window_screenshots.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/main_window.h"
#include "data_files.h"
#include "platform/clock.h"
#include "program_state.h"
#include "schedule/alarm_scan.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/tray.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"
#include "util/version.h"

namespace {

// The 2500 ms pumped first count towards this total, so each mode adds 8000 - 2500 = 5500 ms.
constexpr UINT kShownMs = 8000;  // long enough for the slower start of a scaled prefix

// Takes the local date, puts in the given time on the full minute and then adds whole days, so
// today(8, 0, -3) is 08:00 three days ago. With no days added the result may already be past:
// today(23, 30) asked for at 23:45 lies 15 minutes back.
TimeValue today(int hour, int minute, int daysAhead = 0) {
    CivilTime now = platformLocalTime();
    now.hour = static_cast<uint16_t>(hour);
    now.minute = static_cast<uint16_t>(minute);
    now.second = now.milliseconds = 0;
    TimeValue value = 0;
    civilToTime(now, &value);
    // The days are added to the converted value, not to the civil day field, so the end of a month
    // needs no handling.
    return value + static_cast<TimeValue>(daysAhead) * kTimeDay;
}

// The sample mixes repeating, one-time, disabled and deleted alarms. "--show-editor" finds its
// alarm here by action, so an action is only shown with its own alarm if a record here has it.
bool openSample(const TempDirectory& tmp) {
    std::array<uint32_t, 7> workDays = {0, 1, 1, 1, 1, 1, 0};
    return openAlarmDatabase(
        tmp.host() + "sTokAlm.dat",
        {{.repeatType = RepeatSelectedDays,
          .time = today(7, 15, 1),
          .weekDays = workDays,
          .text = "Wake up: school run",
          .target = "C:\\Sounds\\birds.wav",
          .action = ActionPlayWaveFile,
          .warnOrCutoff = 10},
         {.repeatType = RepeatEvery,
          .time = today(23, 30),
          .repeatInterval = 1,
          .text = "Take the evening tablets",
          .action = ActionWindowOnly,
          .flags = AlarmFlags::Neuron,
          .repeatUnit = UnitDays},
         {.time = today(18, 0, 2),
          .text = "Call the garage about the winter tyres",
          .action = ActionDefaultSound},
         {.repeatType = RepeatEvery,
          .time = today(3, 0, 1),
          .repeatInterval = 1,
          .text = "Nightly backup",
          .target = "C:\\Tools\\backup.cmd",
          .parameters = "/quiet",
          .action = ActionRunFile,
          .repeatUnit = UnitDays,
          .warnOrCutoff = 30},
         {.repeatType = RepeatEvery,
          .time = today(9, 0, 3),
          .repeatInterval = 1,
          .text = "New wallpaper for the week",
          .target = "C:\\Pictures\\Landscapes",
          .action = ActionWallpaper,
          .repeatUnit = UnitWeeks},
         {.repeatType = RepeatEvery,
          .time = today(12, 0, 4),
          .repeatInterval = 1,
          .text = "Correct the clock",
          .action = ActionSyncTime,
          .repeatUnit = UnitWeeks},
         {.enabled = 0,
          .time = today(20, 0, 6),
          .text = "Switch off the office computer",
          .target = "OFFICE-PC",
          .action = ActionRemoteShutdown,
          .warnOrCutoff = 60},
         {.status = StatusDeleted, .time = today(8, 0, -3), .text = "Dentist"}});
}

// The order matters: the reset and the defaults come first, because they would overwrite what is
// set below them.
void prepare(const TempDirectory& tmp, uint32_t view) {
    resetProgramState();
    applyDefaults();
    copyText(tmp.program().c_str(), dataLocations.dataDirectory);
    copyText(tmp.program().c_str(), dataLocations.programDirectory);
    settings.currentView = view;
    settings.showStatusBar = 1;
    settings.transparencyOn = 0;
    settings.alwaysOnTop = 0;
    settings.lastScanTime = localNowValue();
    // Has to follow the reset, which keeps nothing of app but its instance.
    app.win2000OrLater = true;
    openSample(tmp);
}

// Expects prepare to have run, since the window and the scan work on its settings and database.
HWND createMainWindow() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = app.instance;
    windowClass.hIcon = LoadIconA(app.instance, MAKEINTRESOURCEA(500));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Windows takes a system colour as a class brush only as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = "AlarmBox";
    RegisterClassExA(&windowClass);
    const int icon = GetSystemMetrics(SM_CXSMICON);
    app.smallIcon = static_cast<HICON>(
        LoadImageA(app.instance, MAKEINTRESOURCEA(500), IMAGE_ICON, icon, icon, LR_DEFAULTCOLOR));
    // The same picture at every scale: sizes given for 96 dpi.
    const int dpi = windowDpi(nullptr);
    HWND window = CreateWindowExA(0, "AlarmBox", TOCKWISE_TITLE, WS_OVERLAPPEDWINDOW,
                                  scaleForDpi(30, dpi), scaleForDpi(30, dpi), scaleForDpi(720, dpi),
                                  scaleForDpi(420, dpi), nullptr, nullptr, app.instance, nullptr);
    app.mainWindow = window;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    // Due after 1000 and 2000 ms, so the caller's first 2500 ms see two ticks, provided that
    // messages are dispatched meanwhile.
    uiSetTimer(ClockTickTimer, 1000);
    scanAlarms();
    return window;
}

// Keeps the window alive while time passes: its timers and painting only run when their messages
// are dispatched.
void pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    while (GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
}

// Runs from the menu's own modal loop, and ending the menu lets showMenu return. The timer belongs
// to no window and would repeat, so it is stopped by the id passed in.
void CALLBACK closeMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    EndMenu();
}

// The command is posted, not sent, so this callback has returned before the editor acts on it.
void CALLBACK cancelEditor(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (alarmEditor.window) PostMessageA(alarmEditor.window, WM_COMMAND, 2, 0);
}

// Sets both states: the menu's extra entries need a selected row, and the commands act on the
// focused one.
void selectRow(int row) {
    LVITEMA item{};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(mainChildren.listView, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// Rejects a foreign command line with -1 before any state is touched. Otherwise it builds the
// sample and the window, lets them settle, and holds one picture until its time is up; 1 means
// that the temporary directory could not be made.
int showWindowForScreenshot(int argc, char** argv) {
    if (argc < 3) return -1;
    const std::string what = argv[1];
    if (what != "--show-window" && what != "--show-menu" && what != "--show-editor") return -1;
    TempDirectory tmp("tockwise-window-shot");
    if (!tmp.ok()) return 1;
    const bool tray = std::strcmp(argv[2], "tray") == 0;
    // Only "--show-window" reads its argument as a view. The tray menu keeps view 0, while the
    // context menu gets View All, whose list it opens over.
    uint32_t view = what == "--show-window" ? static_cast<uint32_t>(std::atoi(argv[2])) : 0;
    if (what == "--show-menu" && !tray) view = ViewAll;
    prepare(tmp, view);
    HWND window = createMainWindow();
    pump(2500);  // the first clock ticks fill the list and the preview
    if (what == "--show-window") {
        pump(kShownMs - 2500);
    } else if (what == "--show-menu") {
        if (tray) {
            // As it is used most: the window hidden, the menu over the tray.
            ShowWindow(window, SW_HIDE);
        } else {
            // The second row, which the pump above has already filled; without a selection the
            // menu lacks Edit, Delete and Test Alarm.
            selectRow(1);
        }
        // Set before showMenu, which returns only once the menu is closed.
        SetTimer(nullptr, 0, kShownMs - 2500, closeMenu);
        // The context menu opens where the mouse is; put it over the list.
        RECT list;
        GetWindowRect(mainChildren.listView, &list);
        const int dpi = windowDpi(window);
        // At 96 dpi the tray point (790, 480) lies 40 to the right of and 30 below the window's
        // corner at (750, 450).
        SetCursorPos(tray ? scaleForDpi(790, dpi) : list.left + scaleForDpi(300, dpi),
                     tray ? scaleForDpi(480, dpi) : list.top + scaleForDpi(60, dpi));
        showMenu(window, tray);
    } else {
        // The sample alarm with the action of the command line.
        const uint32_t action = static_cast<uint32_t>(std::atoi(argv[2]));
        // Stays in force when no sample alarm has the action asked for.
        editorTarget.slot = 1;
        for (int32_t slot = firstRecord(); slot >= 0; slot = nextRecord(slot)) {
            if (readNumber(slot, FieldAction) == action) {
                editorTarget.slot = slot;
                break;
            }
            // A slot that is its own successor would keep the loop going for ever.
            if (nextRecord(slot) == slot) break;
        }
        editorTarget.mode = EditExisting;
        // As with the menu, the timer must be running before the editor takes over the thread.
        SetTimer(nullptr, 0, kShownMs - 2500, cancelEditor);
        runAlarmEditor(window);
    }
    // The window goes before the file, because its clock tick reads the database, and the file is
    // closed while tmp still exists.
    DestroyWindow(window);
    closeFile(recordFile.file);
    return 0;
}
