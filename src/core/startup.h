#pragma once
// Start-up and end of the program, as the steps the entry runs in order.
#include <windows.h>

enum StartupOutcome {
    StartupRunning = 0,         // the window exists, the loop may run
    StartupSecondInstance = 1,  // another copy runs: end at once, touch nothing
    StartupRefused = 2,         // the settings loader asked to end: end without saving
    StartupCommandHandled = 3,  // a command was handed over or refused: end with its code
};

// True when this process now holds the single-instance mutex "Tockwise.exe".
// The handle is never closed: the mutex lives as long as the process.
bool takeInstanceMutex();

// Everything from the instance handle to the day-change timer.
StartupOutcome startProgram(HINSTANCE instance);

// The first show of app.mainWindow: plainly on a first run, hidden with "/q",
// otherwise with the saved placement. The show arms the clock tick, so a
// hidden start has none.
void showAtStart(bool firstRun, bool quiet);

// GetMessageA until WM_QUIT; keyboard navigation among the main window's
// controls goes through IsDialogMessageA first.
void runMessageLoop();

// After the loop: lastScanTime = now, the final settings save.
void endProgram();

// Enables SeSystemtimePrivilege in our own token so that the time
// synchronisation may set the clock later. Results are not checked.
void enableSystemTimePrivilege();
