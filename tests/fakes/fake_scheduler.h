#pragma once
// Simulated time for the scheduler: the fake clock, the main window's timers
// with their due times, and the hand-overs and tray tips they lead to. A test
// advances the clock to the next armed timer and dispatches it through the
// real handlers, so days or years of scheduling run in milliseconds.
//
// Also a small alarm database in a scratch directory to drive it with.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data_files.h"
#include "fake_platform.h"
#include "fake_system_clock.h"
#include "storage/held_slot.h"
#include "test_files.h"
#include "util/time_value.h"

struct HandOver {
    int32_t slot;
    TimeValue at;         // the fake clock when timer 1 handed it over
    TimeValue alarmTime;  // the alarm's own time then (its occurrence)
    bool dialog;          // notification dialog (true) or direct action
    TimeValue atUtc;      // the same moment as `at`, in UTC
    std::string text;     // the alarm's text then (it names the alarm across moves)
    // A dialog's: what it reads at its opening (readNotificationAlarm).
    TimeValue shownDue = 0;
    int shownState = 0;
};

struct SchedulerSim {
    std::vector<HandOver> handOvers;
    std::vector<unsigned> fired;  // every timer dispatched, in order
    // A started dialog reads its alarm and releases DatabaseBusy at once;
    // with this set it also ends at once, deleting a "Delete After" alarm
    // as the real dialog does when it closes.
    bool dialogsCloseAtOnce = true;
    // Without that, the dialogs stay open, each holding its alarm's slot and
    // compactionHold as the real one does, until closeSimDialogs.
    std::vector<std::unique_ptr<HeldSlot>> openDialogs;
    // The dialog's thread cannot be started.
    bool notificationThreadsFail = false;
};
extern SchedulerSim sim;

// Every open dialog ends with OK: a "Delete After" alarm still in its held
// slot is deleted, and compactionHold drops back.
void closeSimDialogs();

// resetProgramState, with alarms switched on, and the recording alarm runner
// installed.
void resetSchedulerSim();

TimeValue fakeNow();
TimeValue civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Runs a timer through the scheduler's dispatch, the one the main window
// calls (onSchedulerTimer: 1, 2, 4, 7); the others only note that they fired.
void dispatchTimer(unsigned id);
// Moves the clock to the earliest armed timer due no later than limit and
// dispatches it; returns its id. When none is due by then, the clock moves to
// limit and 0 is returned. Timers repeat, as SetTimer's do, until killed.
unsigned runNextTimer(TimeValue limit);
// Runs every timer due up to limit, then leaves the clock at limit.
void runUntil(TimeValue limit);
// The same with the limit a UTC moment: the local limits above are the
// first moment the local clock reads them (fakeUtcOf).
unsigned runNextTimerUtc(TimeValue limit);
void runUntilUtc(TimeValue limit);
// The machine sleeps for span: the wall clock moves on but the timers' clock
// stops, so every armed timer falls due span later.
void sleepMachine(TimeValue span);

// The clock is set by delta (forward or back): the timers, which count on
// a clock of their own, keep their remaining time, and the window's clock
// change message rescans.
void changeClock(int64_t delta);
// The program ends as at Exit (the end steps and the final save) and leaves
// no timers; startRun starts it again as a new process would: settings read
// from the file, the database reopened, StartingUp, the first rescan in 2 s.
void endRun();
void startRun();

// A fresh alarm database (dataLocations.databasePath) and data directory in dir,
// opened as the program does; slot 0 holds the all-zero alarm of a new one.
bool openSimDatabase(const TempDirectory& dir);
// An alarm added while the database is open, through the record engine, into
// a newly allocated slot (returned); writeAlarm (data_files.h) writes one
// over a given slot.
int32_t addSimAlarm(const AlarmSpec& alarm);
