#pragma once
// What happens when an alarm is due (timer 1), the rescan timer (2), the end
// of a pause (4), the pause command and the clock tick's list refresh (7).
// The main window hands its timers to onSchedulerTimer, and so does the
// tests' simulated clock, so both run the same table.
#include <cstdint>

#include "schedule/alarm_list.h"
#include "util/time_value.h"

constexpr int kDefaultPauseIndex = 3;  // "30 Mn"

struct PauseLength {
    const char* label;      // "5 Mn" ... "1 Wk"
    uint32_t milliseconds;  // the timer period (0 for "1 Wk", which no timer waits for)
    TimeValue span;         // in time units
    TimeValue end;          // local now + span
};
// A span of the duration list (durations.h); an index outside it: "30 Mn".
PauseLength pauseLength(int index);

// Timer 1: the armed alarm (scheduler.dueRecord) is due.
void onAlarmTimer();
// Timer 2: rescan; after it the list is refreshed and "/s" may take the tray icon away.
void onRescanTimer();
// Timer 4: the pause is over.
void onPauseTimer();
// The power broadcasts: the machine is about to sleep (PBT_APMSUSPEND), or
// it has woken (PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND), which rescans.
// The alarms that fell due while it slept are replayed (replayAfterSleep).
void onPowerSuspend();
void onPowerResume();
// Command 2007: resume at once, or ask and pause for the default length.
void togglePause();
// Timer 7, the part that rebuilds the list: when a refresh was requested and
// the database is free, the rows go to the sink (the list view, emptied
// first by the caller's sink on row 0 or beforehand) and the alarms are
// rescanned. True when the list was rebuilt.
bool clockTickRefresh(AlarmRowSink sink, void* context);

// What onSchedulerTimer did with a timer id.
enum class SchedulerTimerOutcome {
    NotScheduler,  // not one of 1, 2, 4 or 7: the caller handles it
    Handled,
    ListRebuilt,  // timer 7 rebuilt the list through the sink
};
// The scheduler's timers: 1, 2 and 4, and the list refresh of 7 (whose rows
// go to sink; the clocks it also paints are the window's).
SchedulerTimerOutcome onSchedulerTimer(unsigned id, AlarmRowSink sink, void* context);
