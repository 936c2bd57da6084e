#pragma once
// Process-wide window handles of the UI thread.
#include <windows.h>

extern HINSTANCE appInstance;
extern HWND MainWindow;
extern HICON smallIcon;
extern bool win2000OrLater;
