// The main window procedure: the dispatch of every message, closing to the
// tray, the end of the session, clock changes and the resume from sleep, and
// the timers.
#include "core/main_window.h"

#include <commctrl.h>

#include <cstring>
#include <iterator>

#include "actions/notification.h"
#include "core/alarm_execution.h"
#include "core/commands.h"
#include "core/list_sort.h"
#include "core/remote_control.h"
#include "core/user_interface_win32.h"
#include "schedule/alarm_list.h"
#include "schedule/alarm_scan.h"
#include "schedule/due_handling.h"
#include "schedule/resume_point.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/missed_alarms_window.h"
#include "ui/dialogs/notification_dialog.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/list_rows.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/menu_rules.h"
#include "ui/presentation/tray.h"
#include "ui/presentation/view_paint.h"
#include "ui/presentation/window_rules.h"
#include "util/version.h"

MainWindowState mainWindowState;

static_assert(sizeof(WINDOWPLACEMENT) == sizeof(Settings::mainWindowPlacement),
              "the settings record stores a WINDOWPLACEMENT as it is");

uint32_t dayChangeDelayMs(int hour, int minute) {
    return static_cast<uint32_t>(((23 - hour) * 60 + (60 - minute) + 1) * 60000);
}

void armDayChangeTimer() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    uiSetTimer(DayChangeTimer, dayChangeDelayMs(now.wHour, now.wMinute));
    if (now.wDay != mainWindowState.lastSeenDay) {
        mainWindowState.lastSeenDay = now.wDay;
        // "Today" and "Tomorrow" in the list mean other days now.
        windowState.listRefreshRequested = true;
        if (settings.currentView == ViewPreview && windowState.visible)
            uiSetTimer(PreviewRefreshTimer, kPreviewRefreshMs);
    }
}

bool nothingOpenOrPending() {
    // A notification counts from its thread's start to its end, countdown
    // included; one that asked for the editor counts until the editor opens.
    return !optionsSheet.open && !windowState.visible && !DatabaseBusy.load() &&
           !windowState.listSortRunning && !alarmEditor.open && !AboutOpen &&
           messageBoxes.open.load() == 0 && notificationsOpen.load() == 0 &&
           notificationEditSlot.gone() && !missedAlarmsWindow();
}

namespace {

// Posted by a show: the first clock tick at once, before the window's first
// paint, so the clock, the status bar and the rows are current when seen.
constexpr UINT kClockTickNow = WM_APP + 3;

// Timer 3, "/r": the program ends once nobody needs it any more.
void onAutoExitTimer(HWND window) {
    if (!nothingOpenOrPending()) return;
    saveSettings(true);
    DestroyWindow(window);
}

// The rows of a list refresh into the list view, which was emptied first.
void addRowToList(void*, int row, const AlarmRow& alarmRow) {
    if (row == 0) clearListRows();
    addListRow(alarmRow);
}

// Timer 7, the clock tick: after the scheduler's list refresh, the rows
// shown, or the painted clocks.
void onClockTick(HWND window) {
    if (onSchedulerTimer(ClockTickTimer, addRowToList, nullptr) ==
        SchedulerTimerOutcome::ListRebuilt)
        showListRows(mainChildren.listView);
    else if (settings.currentView == ViewLarge || settings.currentView == ViewClock)
        InvalidateRect(window, nullptr, FALSE);
    else if (settings.currentView == ViewPreview)
        InvalidateRect(window, &mainChildren.previewClockRect, FALSE);
    if (settings.showStatusBar) updateMainStatusBar();
}

// Five minutes after start: the " Bak" copies. backupDataFiles stops the
// timer; while the database is busy the timer stays armed and tries again.
void onBackupTimer() {
    if (!DatabaseBusy.load()) backupDataFiles();
}

void onTimer(HWND window, WPARAM id) {
    if (keepTimerWhileSorting(id)) return;
    if (onAlarmExecutionTimer(id)) return;
    if (id == ClockTickTimer) {
        onClockTick(window);
        return;
    }
    if (onSchedulerTimer(static_cast<unsigned>(id), addRowToList, nullptr) !=
        SchedulerTimerOutcome::NotScheduler)
        return;
    switch (id) {
        case AutoExitTimer:
            onAutoExitTimer(window);
            break;
        case BackupTimer:
            onBackupTimer();
            break;
        case DayChangeTimer:
            armDayChangeTimer();
            break;
        case PreviewRefreshTimer:
            onPreviewRefreshTimer();
            break;
        case TrayIconTimer:
            KillTimer(window, TrayIconTimer);
            trayIcon(NIM_ADD, TOCKWISE_TITLE);
            createSharedTooltip(window);
            break;
        case ListSortNoticeTimer:
            onListSortNoticeTimer(window);
            break;
        default:
            break;
    }
}

void onNotify(HWND window, const NMHDR* header) {
    if (header->code == LVN_COLUMNCLICK) {
        startListSort(window, reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
        return;
    }
    if (header->code == NM_DBLCLK && header->hwndFrom == mainChildren.listView) {
        editSelectedAlarm(window);
        return;
    }
    onMainNotify(window, header);
}

// A timer armed before a sleep runs on a clock that need not count the
// sleep, so after resuming the alarms due meanwhile are replayed and the
// next one is found again.
LRESULT onPowerBroadcast(HWND window, WPARAM event, LPARAM lParam) {
    // The sleep's and the wake's bookkeeping copies the scheduler's slot
    // places, which the sort's worker moves with the records.
    if (event == PBT_APMSUSPEND || event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND)
        finishListSort(window);
    if (event == PBT_APMSUSPEND) {
        onPowerSuspend();
        return TRUE;
    }
    if (event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND) {
        onPowerResume();
        return TRUE;
    }
    return DefWindowProcA(window, WM_POWERBROADCAST, event, lParam);
}

// The toolbar with the view list and a few rows stay whole however small the
// window is made.
void keepMinimumSize(HWND window, MINMAXINFO* info) {
    if (!mainChildren.toolbar || !mainChildren.viewList)
        return;  // WM_GETMINMAXINFO comes before WM_CREATE
    RECT list{};
    GetWindowRect(mainChildren.viewList, &list);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&list), 2);
    RECT bar{};
    GetWindowRect(mainChildren.toolbar, &bar);
    int status = 0;
    if (mainChildren.statusBar && IsWindowVisible(mainChildren.statusBar)) {
        RECT r{};
        GetWindowRect(mainChildren.statusBar, &r);
        status = r.bottom - r.top;
    }
    const ClientSize client =
        minimumClientSize(list.right, bar.bottom - bar.top, status, windowDpi(window));
    RECT frame{0, 0, client.width, client.height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    info->ptMinTrackSize.x = frame.right - frame.left;
    info->ptMinTrackSize.y = frame.bottom - frame.top;
}

HACCEL mainWindowKeys() {
    static HACCEL table = [] {
        ACCEL keys[std::size(kMainWindowKeys)];
        int n = 0;
        for (const KeyBinding& binding : kMainWindowKeys) {
            BYTE flags = FVIRTKEY;
            if (binding.modifiers & KeyControl) flags |= FCONTROL;
            if (binding.modifiers & KeyShift) flags |= FSHIFT;
            keys[n++] = {flags, binding.key, static_cast<WORD>(binding.command)};
        }
        return CreateAcceleratorTableA(keys, n);
    }();
    return table;
}

bool dropDownOpen(HWND list) { return list && SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0); }

}  // namespace

bool translateMainWindowKey(MSG* msg) {
    if (!app.mainWindow || !msg->hwnd) return false;
    if (msg->hwnd != app.mainWindow && GetAncestor(msg->hwnd, GA_ROOT) != app.mainWindow)
        return false;
    // An open drop-down list keeps Enter and the arrows to itself.
    if (dropDownOpen(mainChildren.viewList) || dropDownOpen(mainChildren.sideList)) return false;
    return TranslateAcceleratorA(app.mainWindow, mainWindowKeys(), msg) != 0;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            // Every way out comes here: a sort is never cut short.
            finishListSort(window);
            trayIcon(NIM_DELETE, nullptr);
            PostQuitMessage(0);
            return 0;
        case WM_SHOWWINDOW:
            // Only a show runs the show steps; every hide marks the window
            // hidden and stops the clock tick, which has nothing to show then.
            if (wParam) {
                onShowWindow(window);
                PostMessageA(window, kClockTickNow, 0, 0);
            } else {
                KillTimer(window, ClockTickTimer);
                windowState.visible = false;
            }
            return 0;
        case WM_NOTIFY:
            onNotify(window, reinterpret_cast<const NMHDR*>(lParam));
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_CLOSE:
            // Closing only hides the program to the tray; it keeps running.
            savePlacement();
            ShowWindow(window, SW_MINIMIZE);
            ShowWindow(window, SW_HIDE);
            KillTimer(window, ClockTickTimer);
            windowState.visible = false;
            return 0;
        case WM_CONTEXTMENU:
            // (-1, -1): opened from the keyboard, so at the selected row.
            if (LOWORD(lParam) == 0xFFFF && HIWORD(lParam) == 0xFFFF) {
                const POINT at = keyboardMenuAnchor(window);
                showMenu(window, false, &at);
            } else {
                showMenu(window, false);
            }
            return 0;
        case WM_GETMINMAXINFO:
            keepMinimumSize(window, reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_DPICHANGED:
            // Moved to a monitor of another scale: lParam is the rectangle
            // that keeps the window's size in the new DPI.
            onMainDpiChanged(window, reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SIZE:
            layoutMainWindow(window, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_CREATE:
            createChildren(window);
            if (mainWindowState.autoExitRequested) uiSetTimer(AutoExitTimer, kAutoExitCheckMs);
            return 0;
        case WM_COMMAND:
            if (onAlarmExecutionCommand(LOWORD(wParam))) return 0;
            if (keepCommandWhileSorting(wParam, lParam)) return 0;
            onCommand(window, wParam, lParam);
            return 0;
        case kListSortDone:
            onListSortDone(window);
            return 0;
        case WM_SETCURSOR:
            if (setListSortCursor()) return TRUE;
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_TIMER:
            onTimer(window, wParam);
            return 0;
        case TrayCallbackMessage:
            onTrayEvent(window, wParam, lParam);
            return 0;
        case WM_PAINT:
            // Views 3, 4 and 5 are drawn by the program; the others are the list.
            if (settings.currentView == ViewLarge || settings.currentView == ViewPreview ||
                settings.currentView == ViewClock) {
                paintView(window);
                return 0;
            }
            return DefWindowProcA(window, message, wParam, lParam);
        case kClockTickNow:
            if (windowState.visible) onClockTick(window);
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
            // A sort ends first: the session may end the process right after.
            finishListSort(window);
            keepResumePointForNextStart();
            saveSettings(true);
            return DestroyWindow(window) ? TRUE : FALSE;
        case WM_TIMECHANGE:
        case kRescanRequest:
            scanNowOrSoon();
            return 0;
        case WM_COPYDATA:
            // Its data lasts only for this call, so the command cannot wait in line.
            finishListSort(window);
            return onRemoteCommand(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        case kRemoteResultMessage:
            showRemoteResult();
            return 0;
        case WM_POWERBROADCAST:
            return onPowerBroadcast(window, wParam, lParam);
        default:
            // Explorer restarted: the new taskbar knows no icons yet.
            if (TaskbarCreatedMessage != 0 && message == TaskbarCreatedMessage) {
                trayIcon(NIM_ADD, TOCKWISE_TITLE);
                return 0;
            }
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
