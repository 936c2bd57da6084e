#pragma once
// Process-wide window handles of the UI thread.
#include <windows.h>

extern HINSTANCE appInstance;
extern HWND MainWindow;
extern HICON smallIcon;
extern bool win2000OrLater;

// Posted to the main window by anything that changed alarms (a dialog, a
// command from a second start): rescan the database.
constexpr UINT kRescanRequest = WM_USER + 9;  // 1033
