#pragma once
// The main window's share of alarm execution: the runner the scheduler hands
// due alarms to, the forced-shutdown timers (5, 6), the editor request of a
// notification dialog (timer 15), "Terminate Sound" (2013) and the quick
// shutdown commands (2040-2043).
#include <windows.h>

// At start-up, once app.mainWindow exists.
void installAlarmExecution();
// True when id is one of the timers above (and it has been handled).
bool onAlarmExecutionTimer(WPARAM id);
// True when id is one of the commands above (and it has been handled).
bool onAlarmExecutionCommand(unsigned id);
// A quick shutdown command of the given kind: asks as quickShutdownMode says,
// then requests it without logging.
void quickShutdown(int kind);
