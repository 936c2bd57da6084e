#pragma once
// Installs the program's own windows as the user interface of the portable code.
#include <windows.h>

#include "util/user_interface.h"

void installWin32UserInterface();

// A timer of app.mainWindow can only be set or killed on the thread that owns the
// window; other threads (the notification dialogs and the actions they run)
// post these and the window procedure applies them. wParam: the timer id; lParam:
// the period in milliseconds.
constexpr UINT kSetTimerRequest = WM_APP + 1;
constexpr UINT kKillTimerRequest = WM_APP + 2;
