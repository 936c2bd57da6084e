#pragma once
// Process-wide window handles of the UI thread: one instance (app) owned by
// this module.
#include <windows.h>

struct AppState {
    HINSTANCE instance = nullptr;  // the module the dialogs and icons load from
    HWND mainWindow = nullptr;
    HICON smallIcon = nullptr;
    bool win2000OrLater = false;
};
extern AppState app;

// Posted to the main window by anything that changed alarms (a dialog, a
// command from a second start): rescan the database.
constexpr UINT kRescanRequest = WM_USER + 9;  // 1033
