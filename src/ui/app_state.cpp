/*
 * Storage for the process-wide handles and flag, zero-initialized before any code runs.
 */
#include "ui/app_state.h"

HINSTANCE appInstance;
HWND MainWindow;
HICON smallIcon;
bool win2000OrLater;
