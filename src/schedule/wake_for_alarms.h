#pragma once
// "Wake the computer for alarms": the wake timer follows the scheduler, set
// for the moment its timer will run the next alarm (or end an exclusion
// zone), cancelled when nothing is armed, while paused or disabled, and at
// the end. Off (the default), the wake timer is never set.
#include <atomic>

#include "util/time_value.h"

// After a scan: armed with the local time the scheduler waits for, or not.
void followScheduleWithWakeTimer(bool armed, TimeValue localDue);
void cancelWakeTimer();

// An alarm is running: a computer woken for it stays up for it. The
// notification's thread holds it awake while its dialog is open.
void keepAwakeForAlarm();
void holdAwakeWhileNotified(bool hold);
