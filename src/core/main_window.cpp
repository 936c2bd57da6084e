// The main window procedure: closing hides to the tray, the end of the
// session ends the program, and the timers that belong to the core.
#include "core/main_window.h"

#include <cstring>

#include "core/alarm_execution.h"
#include "core/app_state.h"
#include "core/commands.h"
#include "core/user_interface_win32.h"
#include "schedule/resume_point.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/settings.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/tray.h"

bool OptionsOpen;
int lastSeenDay;
bool AutoExitRequested;

static_assert(sizeof(WINDOWPLACEMENT) == sizeof(Settings::mainWindowPlacement),
              "the settings record stores a WINDOWPLACEMENT as it is");

uint32_t dayChangeDelayMs(int hour, int minute) {
    return static_cast<uint32_t>(((23 - hour) * 60 + (60 - minute) + 1) * 60000);
}

void armDayChangeTimer() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    uiSetTimer(DayChangeTimer, dayChangeDelayMs(now.wHour, now.wMinute));
    if (now.wDay != lastSeenDay) {
        lastSeenDay = now.wDay;
        // "Today" and "Tomorrow" in the list mean other days now. The preview
        // panel of view 4 refreshes here too once the views exist.
        ListRefreshRequested = true;
    }
}

void savePlacement() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (GetWindowPlacement(MainWindow, &placement)) {
        std::memcpy(settings.mainWindowPlacement, &placement, sizeof(placement));
    }
    storeColumnWidths();
}

// Five minutes after start: the " Bak" copies. backupDataFiles stops the
// timer; while the database is busy the timer stays armed and tries again.
static void onBackupTimer() {
    if (!DatabaseBusy.load()) backupDataFiles();
}

static void onTimer(WPARAM id) {
    if (onAlarmExecutionTimer(id)) return;
    switch (id) {
        case BackupTimer:
            onBackupTimer();
            break;
        case DayChangeTimer:
            armDayChangeTimer();
            break;
        case PreviewRefreshTimer:
            onPreviewRefreshTimer();
            break;
        default:
            // The clock tick (7) and the first rescan (2) keep running but do
            // nothing until the scheduler and the views handle them.
            break;
    }
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            trayIcon(NIM_DELETE, nullptr);
            PostQuitMessage(0);
            return 0;
        case WM_SHOWWINDOW:
            // Only a show runs the show steps; every hide marks the window hidden.
            if (wParam) {
                onShowWindow(window);
            } else {
                WindowVisible = false;
            }
            return 0;
        case WM_NOTIFY:
            onMainNotify(window, reinterpret_cast<const NMHDR*>(lParam));
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_CLOSE:
            // Closing only hides the program to the tray; it keeps running.
            savePlacement();
            ShowWindow(window, SW_MINIMIZE);
            ShowWindow(window, SW_HIDE);
            KillTimer(window, ClockTickTimer);
            WindowVisible = false;
            return 0;
        case WM_CONTEXTMENU:
            showMenu(window, false);
            return 0;
        case WM_SIZE:
            layoutMainWindow(window, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_CREATE:
            createChildren(window);
            return 0;
        case WM_COMMAND:
            if (onAlarmExecutionCommand(LOWORD(wParam))) return 0;
            onCommand(window, wParam, lParam);
            return 0;
        case WM_TIMER:
            onTimer(wParam);
            return 0;
        case TrayCallbackMessage:
            onTrayEvent(window, wParam, lParam);
            return 0;
        case kSetTimerRequest:
            SetTimer(window, wParam, static_cast<UINT>(lParam), nullptr);
            return 0;
        case kKillTimerRequest:
            KillTimer(window, wParam);
            return 0;
        case WM_QUERYENDSESSION:
            // Saved now in case the session ends the process before the loop
            // does; the end steps save once more with lastScanTime = now.
            keepResumePointForNextStart();
            saveSettings(true);
            return DestroyWindow(window) ? TRUE : FALSE;
        default:
            // Explorer restarted: the new taskbar knows no icons yet.
            if (TaskbarCreatedMessage != 0 && message == TaskbarCreatedMessage) {
                trayIcon(NIM_ADD, "Tockwise 1.27");
                return 0;
            }
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
