// For the README's screenshots (scripts/views_screenshots.sh): the options
// sheet on one of its pages, or the About dialog on one of its views, shown
// by the Windows test program and closed by itself after a few seconds.
#include "views_screenshots.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/main_window.h"
#include "data_files.h"
#include "platform/clock.h"
#include "resource.h"
#include "schedule/alarm_scan.h"
#include "storage/data_locations.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

constexpr DWORD kShownMs = 6000;

// A data directory of its own with a few alarms, so the pages show real paths.
void prepareData() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string dir = std::string(temp) + "Tockwise\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    copyText(dir.c_str(), dataLocations.dataDirectory);
    char program[kPathSize];
    GetModuleFileNameA(nullptr, program, sizeof program);
    directoryOf(program);
    copyText(program, dataLocations.programDirectory);
    applyDefaults();
    openAlarmDatabase(dir + "sTokAlm.dat", {{.text = "Dentist"}, {.text = "Call home"}});
}

}  // namespace

// The real main window in one of the painted views, with alarms on a few days
// of this month (bold in the calendar) and, in view 4, the side panel mode.
// The window has the size of the README pictures at 100%, scaled at other DPIs.
int showMainView(uint32_t view, uint32_t sidePanelMode) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string dir = std::string(temp) + "TockwiseViews\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    copyText(dir.c_str(), dataLocations.dataDirectory);
    copyText(dir.c_str(), dataLocations.programDirectory);
    applyDefaults();
    settings.currentView = view;
    settings.sidePanelMode = sidePanelMode;
    settings.showStatusBar = 1;
    settings.birthDate = localNowValue() - 12345 * kTimeDay;
    TimeValue now = localNowValue();
    CivilTime today = platformLocalTime();
    TimeValue monthStart = now - (today.day - 1) * kTimeDay;
    openAlarmDatabase(dir + "sTokAlm.dat",
                      {{.time = now + 2 * kTimeHour + 5 * kTimeMinute, .text = "Dentist at ten"},
                       {.time = now + 3 * kTimeHour, .text = "Call home"},
                       {.time = monthStart + 3 * kTimeDay + 9 * kTimeHour, .text = "Team lunch"},
                       {.time = monthStart + 17 * kTimeDay + 18 * kTimeHour, .text = "Concert"},
                       {.time = now + 3 * kTimeDay, .text = "Presents"}});

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = app.instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = "AlarmBoxScreenshot";
    RegisterClassExA(&windowClass);
    const int dpi = windowDpi(nullptr);  // sizes given for 96 dpi
    HWND window = CreateWindowExA(0, "AlarmBoxScreenshot", TOCKWISE_TITLE, WS_OVERLAPPEDWINDOW,
                                  scaleForDpi(8, dpi), scaleForDpi(20, dpi), scaleForDpi(784, dpi),
                                  scaleForDpi(540, dpi), nullptr, nullptr, app.instance, nullptr);
    scanAlarms();
    windowState.visible = true;
    ShowWindow(window, SW_SHOW);
    SetTimer(window, ClockTickTimer, 1000, nullptr);
    SetForegroundWindow(window);
    const DWORD end = GetTickCount() + kShownMs;
    MSG msg;
    while (GetTickCount() < end) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
    DestroyWindow(window);
    return 0;
}

int showViewsForScreenshot(int argc, char** argv) {
    if (argc < 3) return -1;
    if (std::strcmp(argv[1], "--show-view") == 0)
        return showMainView(static_cast<uint32_t>(std::atoi(argv[2])),
                            argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 0);
    const bool options = std::strcmp(argv[1], "--show-options") == 0;
    const bool about = std::strcmp(argv[1], "--show-about") == 0;
    if (!options && !about) return -1;
    const int which = std::atoi(argv[2]);
    prepareData();
    std::thread drive([&] {
        HWND dialog = findDialog(options ? TOCKWISE_TITLE : "About Tockwise", nullptr, 5000);
        if (!dialog) return;
        SetForegroundWindow(dialog);
        if (options) {
            PostMessageA(dialog, PSM_SETCURSEL, which, 0);
        } else if (which == 1) {
            HWND list = GetDlgItem(dialog, IDC_ABOUT_VIEW);
            SendMessageA(list, CB_SETCURSEL, 1, 0);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_VIEW, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
        }
        Sleep(kShownMs);
        if (options)
            PostMessageA(dialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        else
            PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    if (options)
        showOptions();
    else
        showAbout(nullptr);
    drive.join();
    return 0;
}
