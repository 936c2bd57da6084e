// The tray icon and the two pop-up menus.
#include "ui/presentation/tray.h"

#include <commctrl.h>
#include <shellapi.h>

#include <atomic>

#include "actions/media.h"
#include "platform/win32/system_library.h"
#include "schedule/alarm_list.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/menu_rules.h"
#include "ui/presentation/tray_rules.h"
#include "util/text.h"
#include "util/user_interface.h"

UINT TaskbarCreatedMessage;

void registerTaskbarCreated() { TaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated"); }

namespace {

// The icon is added after the window's first paint, so the shell is loaded
// then at the latest.
BOOL notifyIcon(DWORD operation, NOTIFYICONDATAA* data) {
    static const auto notify =
        systemFunction<decltype(Shell_NotifyIconA)>(SystemLibrary::Shell32, "Shell_NotifyIconA");
    return notify && notify(operation, data);
}

}  // namespace

bool trayIcon(DWORD operation, const char* tip) {
    NOTIFYICONDATAA data{};
    // The version-2 layout: 488 bytes on 32-bit Windows, 504 on x64.
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = app.mainWindow;
    data.uID = 0;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayCallbackMessage;
    data.hIcon = app.smallIcon;
    // szTip holds 128 bytes: at most 127 characters and the terminator.
    static_assert(sizeof(data.szTip) == kTrayTipMax + 1);
    copyText(tip ? tip : "", data.szTip);
    return notifyIcon(operation, &data) != FALSE;
}

bool trayBalloon(const char* title, const char* text) {
    if (!app.mainWindow) return false;
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = app.mainWindow;
    data.uID = 0;
    data.uFlags = NIF_INFO;  // the icon and its tip stay as they are
    static_assert(sizeof(data.szInfoTitle) == 64 && sizeof(data.szInfo) == 256);
    copyText(title ? title : "", data.szInfoTitle);
    copyText(text ? text : "", data.szInfo);
    data.dwInfoFlags = NIIF_WARNING;
    data.uTimeout = 10000;  // the shell's own limits apply
    return notifyIcon(NIM_MODIFY, &data) != FALSE;
}

namespace {

void appendEntries(HMENU menu, const MenuEntries& entries) {
    for (int i = 0; i < entries.count; ++i) {
        const MenuEntry& e = entries.items[i];
        if (!e.text) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else if (e.submenu != NoSubmenu) {
            HMENU sub = CreatePopupMenu();
            appendEntries(sub, submenuEntries(e.submenu));
            AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), e.text);
        } else {
            char text[96];
            menuItemText(e, text, sizeof(text));
            AppendMenuA(menu, MF_STRING | (e.checked ? MF_CHECKED : 0), static_cast<UINT_PTR>(e.id),
                        text);
        }
    }
}

bool listRowSelected() {
    return mainChildren.listView && SendMessageA(mainChildren.listView, LVM_GETNEXTITEM,
                                                 static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0;
}

MenuState currentMenuState() {
    MenuState s;
    s.optionsOpen = optionsSheet.open;
    s.windowVisible = windowState.visible;
    s.editorOpen = alarmEditor.open;
    s.alarmsEnabled = settings.alarmsEnabled == 1;
    s.paused = scheduler.paused;
    s.showQuickShutdown = settings.showQuickShutdown == 1;
    s.win2000OrLater = app.win2000OrLater;
    s.transparencyOn = settings.transparencyOn == 1;
    s.alwaysOnTop = settings.alwaysOnTop == 1;
    s.rowSelected = listRowSelected();
    s.selectedRepeats = s.rowSelected && selectedAlarmRepeats();
    s.view = settings.currentView;
    // Media that has played to its end is closed first and offers nothing.
    s.mediaPlaying = mediaPlayer.length.load() != 0 && closeMediaWindowIfFinished();
    return s;
}

// The alarm's text for the tip; nothing while another thread holds the database.
void tipAlarmText(int32_t slot, char* out, size_t size) {
    out[0] = '\0';
    if (DatabaseHold hold = DatabaseHold::takeNow()) readText(slot, FieldAlarmText, out, size);
}

bool tipRefreshing;
LiveTipState liveTip;

// Any mouse event over the icon: in "Countdown" mode the tip counts down live.
void refreshLiveTip() {
    if (DatabaseBusy.load() || tipRefreshing || scheduler.paused) return;
    tipRefreshing = true;
    if (settings.trayTipMode == TipCountdown) {
        liveTip.editorOpen = alarmEditor.open;
        liveTip.alarmsEnabled = settings.alarmsEnabled;
        liveTip.doubleLineTip = settings.doubleLineTip == 1;
        liveTip.win2000OrLater = app.win2000OrLater;
        liveTip.tipRecord = scheduler.tipRecord;
        liveTip.lastFoundRecord = scheduler.lastFoundRecord;
        char tip[kTrayTipMax + 1];
        buildLiveTip(liveTip, {countdownText, tipAlarmText}, tip, sizeof(tip));
        scheduler.lastFoundRecord = liveTip.lastFoundRecord;
        trayIcon(NIM_MODIFY, tip);
    }
    tipRefreshing = false;
}

}  // namespace

void showMenu(HWND window, bool fromTray, const POINT* anchor) {
    const MenuEntries entries = menuEntries(currentMenuState(), fromTray);
    HMENU menu = CreatePopupMenu();
    appendEntries(menu, entries);
    POINT at;
    if (anchor) {
        at = *anchor;
    } else {
        GetCursorPos(&at);
    }
    SetForegroundWindow(window);
    // At the pointer the menu opens to its left; at a row, below it to the right.
    TrackPopupMenuEx(menu, anchor ? TPM_LEFTALIGN | TPM_TOPALIGN : TPM_RIGHTALIGN, at.x, at.y,
                     window, nullptr);
    // Destroying a menu destroys its submenus with it.
    DestroyMenu(menu);
}

void onTrayEvent(HWND window, WPARAM iconId, LPARAM mouseMessage) {
    if (iconId != 0) return;
    refreshLiveTip();
    switch (static_cast<UINT>(mouseMessage)) {
        case WM_RBUTTONDOWN:
            showMenu(window, true);
            break;
        case WM_LBUTTONDOWN:
            if (optionsSheet.open) break;
            if (!windowState.visible) {
                PostMessageA(window, WM_COMMAND, MenuShowAlarms, 0);
            } else {
                ShowWindow(window, SW_SHOWNORMAL);
                SetForegroundWindow(window);
            }
            break;
        default:
            break;
    }
}
