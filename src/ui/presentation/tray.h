#pragma once
// The tray icon (id 0 of app.mainWindow) with its tip, the reaction to mouse
// events on it, and the two pop-up menus (tray and context).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>

constexpr UINT TrayCallbackMessage = WM_USER + 5;  // 1029
constexpr size_t kTrayTipMax = 127;

// The registered "TaskbarCreated" message; 0 until registerTaskbarCreated.
extern UINT TaskbarCreatedMessage;
void registerTaskbarCreated();

// NIM_ADD, NIM_MODIFY or NIM_DELETE with the tip (cut to 127 characters; may
// be null for a delete). True when the shell took it.
bool trayIcon(DWORD operation, const char* tip);

// A balloon at the icon (NIF_INFO, a warning) with title and text, cut to the
// 63 and 255 characters the shell takes; it goes away by itself. Callable
// from any thread. True when the shell took it.
bool trayBalloon(const char* title, const char* text);

// TrayCallbackMessage: wParam the icon id, lParam the mouse message.
void onTrayEvent(HWND window, WPARAM iconId, LPARAM mouseMessage);

// Builds and shows the tray menu (fromTray) or the context menu at the mouse
// pointer, or at anchor (screen coordinates) when one is given; the chosen
// command arrives as WM_COMMAND.
void showMenu(HWND window, bool fromTray, const POINT* anchor = nullptr);
