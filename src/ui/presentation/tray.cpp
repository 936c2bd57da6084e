// The tray icon and the two pop-up menus.
#include "ui/presentation/tray.h"

#include <commctrl.h>
#include <shellapi.h>

#include "core/app_state.h"
#include "core/main_window.h"
#include "storage/settings.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/menu_rules.h"
#include "util/text.h"

UINT TaskbarCreatedMessage;

void registerTaskbarCreated() { TaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated"); }

bool trayIcon(DWORD operation, const char* tip) {
    NOTIFYICONDATAA data{};
    // The version-2 layout: 488 bytes on 32-bit Windows, 504 on x64.
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = MainWindow;
    data.uID = 0;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayCallbackMessage;
    data.hIcon = smallIcon;
    // szTip holds 128 bytes: at most 127 characters and the terminator.
    static_assert(sizeof(data.szTip) == kTrayTipMax + 1);
    copyText(tip ? tip : "", data.szTip);
    return Shell_NotifyIconA(operation, &data) != FALSE;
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
            AppendMenuA(menu, MF_STRING | (e.checked ? MF_CHECKED : 0), static_cast<UINT_PTR>(e.id),
                        e.text);
        }
    }
}

bool listRowSelected() {
    return alarmList &&
           SendMessageA(alarmList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0;
}

MenuState currentMenuState() {
    MenuState s;
    s.optionsOpen = OptionsOpen;
    s.windowVisible = WindowVisible;
    s.editorOpen = editorOpen;
    s.alarmsEnabled = settings.alarmsEnabled == 1;
    s.showQuickShutdown = settings.showQuickShutdown == 1;
    s.win2000OrLater = win2000OrLater;
    s.transparencyOn = settings.transparencyOn == 1;
    s.alwaysOnTop = settings.alwaysOnTop == 1;
    s.rowSelected = listRowSelected();
    s.view = settings.currentView;
    return s;
}

}  // namespace

void showMenu(HWND window, bool fromTray) {
    const MenuEntries entries = menuEntries(currentMenuState(), fromTray);
    HMENU menu = CreatePopupMenu();
    appendEntries(menu, entries);
    POINT at;
    GetCursorPos(&at);
    SetForegroundWindow(window);
    TrackPopupMenuEx(menu, TPM_RIGHTALIGN, at.x, at.y, window, nullptr);
    // Destroying a menu destroys its submenus with it.
    DestroyMenu(menu);
}

void onTrayEvent(HWND window, WPARAM iconId, LPARAM mouseMessage) {
    if (iconId != 0) return;
    switch (static_cast<UINT>(mouseMessage)) {
        case WM_RBUTTONDOWN:
            showMenu(window, true);
            break;
        case WM_LBUTTONDOWN:
            if (OptionsOpen) break;
            if (!WindowVisible) {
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
