#pragma once
// A window of the real main window procedure for in-process tests, under a
// class name of its own ("AlarmBoxUnderTest") so that the end-to-end tests
// never mistake it for a running program. Null when it cannot be created.
#include <windows.h>

#include "core/app_state.h"
#include "core/main_window.h"
#include "util/version.h"

inline HWND createMainWindowUnderTest() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = appInstance;
    windowClass.lpszClassName = "AlarmBoxUnderTest";
    RegisterClassExA(&windowClass);  // fails harmlessly once it is registered
    return CreateWindowExA(0, windowClass.lpszClassName, TOCKWISE_TITLE, WS_OVERLAPPEDWINDOW, 100,
                           100, 520, 400, nullptr, nullptr, appInstance, nullptr);
}
