#pragma once
// Simulated time for the scheduler: the fake clock, the main window's timers
// with their due times, and the hand-overs and tray tips they lead to. A test
// advances the clock to the next armed timer and dispatches it through the
// real handlers, so days or years of scheduling run in milliseconds.
//
// Also a small alarm database in a scratch directory to drive it with.
#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "test_files.h"
#include "util/time_value.h"

struct HandOver {
    int32_t slot;
    TimeValue at;         // the fake clock when timer 1 handed it over
    TimeValue alarmTime;  // the alarm's own time then (its occurrence)
    bool dialog;          // notification dialog (true) or direct action
};

struct SchedulerSim {
    std::vector<HandOver> handOvers;
    std::vector<unsigned> fired;  // every timer dispatched, in order
    // A started dialog reads its alarm and releases DatabaseBusy at once;
    // with this set it also ends at once, deleting a "Delete After" alarm
    // as the real dialog does when it closes.
    bool dialogsCloseAtOnce = true;
};
extern SchedulerSim sim;

// Fake platform, scheduler state, window state and settings back to a fresh
// start (settings zeroed, alarms enabled, SchedulerState StartingUp); installs
// the recording alarm runner.
void resetSchedulerSim();

TimeValue fakeNow();
TimeValue civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The handlers the main window runs for each timer (1, 2, 4, 7; the others
// only note that they fired).
void dispatchTimer(unsigned id);
// Moves the clock to the earliest armed timer due no later than limit and
// dispatches it; returns its id. When none is due by then, the clock moves to
// limit and 0 is returned. Timers repeat, as SetTimer's do, until killed.
unsigned runNextTimer(TimeValue limit);
// Runs every timer due up to limit, then leaves the clock at limit.
void runUntil(TimeValue limit);
// The machine sleeps for span: the wall clock moves on but the timers' clock
// stops, so every armed timer falls due span later.
void sleepMachine(TimeValue span);

// An alarm for the test database.
struct TestAlarm {
    TimeValue time = 0;
    uint32_t repeatType = 0;
    uint32_t interval = 1;
    uint32_t unit = 3;    // days
    uint32_t action = 6;  // "Window Only": the dialog route
    uint32_t enabled = 1;
    uint32_t flags = 0;
    uint32_t warnOrCutoff = 0;
    uint8_t weekDays = 0;  // bit d: weekday d, 0 = Sunday
    std::string text{};
    std::string target{};
};

// A fresh alarm database (currentDatabasePath) and data directory in dir;
// slot 0 holds the all-zero, disabled alarm a new database has.
bool openTestDatabase(const TempDirectory& dir);
// Writes the alarm into a newly allocated slot and returns the slot.
int32_t addTestAlarm(const TestAlarm& alarm);
void writeTestAlarm(int32_t slot, const TestAlarm& alarm);
