#pragma once
// The main window ("AlarmBox"): its window procedure, its timers and the
// window-state flags the rest of the program reads.
#include <windows.h>

#include <cstdint>

#include "schedule/window_state.h"
#include "util/user_interface.h"

// Window state (UI thread only); the flags the scheduler reads too
// (windowState) are in schedule/window_state.h. One instance
// (mainWindowState) owned by this module.
struct MainWindowState {
    int lastSeenDay = 0;             // day of month at the last day-change check; 0 at start
    bool autoExitRequested = false;  // "/r"
};
extern MainWindowState mainWindowState;

// What "/r" waits for: the window hidden, the database free, no list sort
// whose end the window has yet to take, and no editor, options sheet, About,
// message box or notification open or about to open.
bool nothingOpenOrPending();

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Milliseconds from hour:minute until some time in the minute 00:01 of the
// next day. The seconds of the present minute are deliberately not taken off,
// so the timer lands between 00:01:00 and 00:01:59.
uint32_t dayChangeDelayMs(int hour, int minute);
// Arms timer 17 for the next day change and notes a new day of month.
void armDayChangeTimer();

// The message loop's first step: the main window's keys (Insert, Ctrl+N,
// Enter, Delete, F1, F5, Ctrl+O) of a message for the window or one of its
// children become its commands. True when the message was one of them.
bool translateMainWindowKey(MSG* msg);
