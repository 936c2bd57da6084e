#pragma once
// Waking a sleeping computer for an alarm, and keeping it awake while one
// runs. Windows: a waitable timer set with resume (CreateWaitableTimerA,
// SetWaitableTimer, CancelWaitableTimer), SetThreadExecutionState.
#include "util/time_value.h"

// Sets the one wake timer of the program to an absolute UTC moment (a
// running one is replaced). False when the system refuses it.
bool platformSetWakeTimer(TimeValue utcDue);
void platformCancelWakeTimer();
// The moment the wake timer is set to, read back from the system; false when
// it is not set.
bool platformWakeTimerDue(TimeValue* utcDue);
// While the calling thread holds it, the system does not go to sleep by
// itself (ES_CONTINUOUS | ES_SYSTEM_REQUIRED); false lets it again.
void platformHoldSystemAwake(bool hold);
// Restarts the system's idle count once (ES_SYSTEM_REQUIRED), so a computer
// just woken does not fall asleep again at once.
void platformResetIdleTimer();
