/*
 * Drives the real scheduler code in simulated time. The run functions pick the earliest due timer
 * from the fake platform, move the clock to it and dispatch it; the scheduler then hands due
 * alarms to the recording runner, which notes them in `sim`. resetSchedulerSim comes first, then
 * openSimDatabase, then alarms and runs; endRun and startRun imitate a restart on the same files,
 * while the clock and the records in `sim` carry on.
 */
#include "fake_scheduler.h"

#include "actions/notification.h"
#include "platform/clock.h"
#include "program_state.h"
#include "schedule/alarm_runner.h"
#include "schedule/alarm_scan.h"
#include "schedule/due_handling.h"
#include "schedule/resume_point.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/error_trace.h"
#include "util/text.h"
#include "util/user_interface.h"

SchedulerSim sim;

namespace {

// Must run while the slot still holds its alarm, as the text and time are read from the record.
void recordHandOver(int32_t slot, bool dialog) {
    char text[kAlarmTextWidth];
    readText(slot, FieldAlarmText, text, sizeof text);
    sim.handOvers.push_back(
        {slot, fakeNow(), readAlarmTime(slot), dialog, fakeUtcNow(), std::string(text)});
}

bool startNotification() {
    // Leaves before anything is recorded or released, so the caller still holds the database flag.
    if (sim.notificationThreadsFail) return false;
    // Called with DatabaseBusy held: the dialog reads its alarm, then gives the flag up.
    const int32_t slot = scheduler.dueRecord;
    recordHandOver(slot, true);
    const NotificationAlarm shown = readNotificationAlarm(slot);
    sim.handOvers.back().shownDue = shown.dueTime;
    sim.handOvers.back().shownState = shown.schedulerState;
    // Read before the flag is given up, since the record may change after that.
    const bool deleteAfter = readNumber(slot, FieldRepeatType) == RepeatDeleteAfter;
    releaseDatabase();
    if (!sim.dialogsCloseAtOnce) {
        sim.openDialogs.push_back(std::make_unique<HeldSlot>(slot));
        // Paired with the decrement in closeSimDialogs, one for each open dialog.
        ++compactionHold;
    } else if (deleteAfter && tryAcquireDatabase()) {
        deleteRecord(slot);
        releaseDatabase();
    }
    return true;
}

void executeAction(int32_t slot) {
    // Reads the alarm as an action does: under the flag.
    acquireDatabase();
    recordHandOver(slot, false);
    releaseDatabase();
}

}  // namespace

void closeSimDialogs() {
    for (const auto& held : sim.openDialogs) {
        // Asks the held slot for its current position instead of relying on the number at opening,
        // and skips an alarm that is gone.
        if (!held->gone() && tryAcquireDatabase()) {
            if (readNumber(held->get(), FieldRepeatType) == RepeatDeleteAfter)
                deleteRecord(held->get());
            releaseDatabase();
        }
        --compactionHold;
    }
    sim.openDialogs.clear();
}

void resetSchedulerSim() {
    resetProgramState();
    sim = SchedulerSim{};
    // This and the runner have to follow resetProgramState, which zeroes the settings and installs
    // an empty runner.
    settings.alarmsEnabled = 1;
    installAlarmRunner({startNotification, executeAction});
}

TimeValue fakeNow() { return localNowValue(); }

TimeValue civil(int year, int month, int day, int hour, int minute, int second) {
    CivilTime c{};
    c.year = static_cast<uint16_t>(year);
    c.month = static_cast<uint16_t>(month);
    c.day = static_cast<uint16_t>(day);
    c.hour = static_cast<uint16_t>(hour);
    c.minute = static_cast<uint16_t>(minute);
    c.second = static_cast<uint16_t>(second);
    TimeValue t = 0;
    civilToTime(c, &t);
    return t;
}

void dispatchTimer(unsigned id) {
    // Noted before the handler runs, so the list also has timers the scheduler does nothing for.
    sim.fired.push_back(id);
    onSchedulerTimer(
        id, [](void*, int, const AlarmRow&) {}, nullptr);
}

unsigned runNextTimerUtc(TimeValue limit) {
    // 0 stands for "none found", so a timer with id 0 cannot be simulated.
    unsigned id = 0;
    TimeValue due = 0;
    for (const auto& [timer, when] : fake.timerDueUtc) {
        // The map runs in rising id order and the comparison is strict, so timers due at the same
        // moment fire lowest id first.
        if (when <= limit && (id == 0 || when < due)) {
            id = timer;
            due = when;
        }
    }
    if (id == 0) {
        if (fakeUtcNow() < limit) setFakeUtc(limit);
        return 0;
    }
    // An overdue timer fires at the present moment; the clock is not turned back to its due time.
    if (due > fakeUtcNow()) setFakeUtc(due);
    // Like SetTimer, the timer comes again after its period unless the
    // handler kills or re-arms it.
    const TimeValue period = TimeValue{fake.timers[id] ? fake.timers[id] : 1} * 10'000;
    // Set before the dispatch, or it would undo a kill or a new period from the handler. It counts
    // from now, so a timer three periods late fires once, not three times.
    fake.timerDue[id] = fakeNow() + period;
    fake.timerDueUtc[id] = fakeUtcNow() + period;
    dispatchTimer(id);
    return id;
}

unsigned runNextTimer(TimeValue limit) { return runNextTimerUtc(fakeUtcOf(limit)); }

void runUntilUtc(TimeValue limit) {
    while (runNextTimerUtc(limit) != 0) {
    }
}

void runUntil(TimeValue limit) { runUntilUtc(fakeUtcOf(limit)); }

namespace {
// The clock moves by span while the timers keep the time they have left.
void moveClockPastTimers(int64_t span) {
    setFakeUtc(fakeUtcNow() + static_cast<TimeValue>(span));
    // Both maps move by the same span as the clock, so a timer with 5 s left still has 5 s left.
    for (auto& [timer, when] : fake.timerDue) when += static_cast<TimeValue>(span);
    for (auto& [timer, when] : fake.timerDueUtc) when += static_cast<TimeValue>(span);
}
}  // namespace

void sleepMachine(TimeValue span) { moveClockPastTimers(static_cast<int64_t>(span)); }

void changeClock(int64_t delta) {
    moveClockPastTimers(delta);
    // Follows the move, so the scan sees the new time.
    scanNowOrSoon();
}

void endRun() {
    settleScanTimeAtEnd();
    // Saved after the end step above, so a setting changed there still reaches the file.
    saveSettings(true);
    closeFile(recordFile.file);
    // Cleared directly, so killedTimers gets no entries for them.
    fake.timers.clear();
    fake.timerDue.clear();
    fake.timerDueUtc.clear();
}

void startRun() {
    resetSchedulerState();
    loadSettings(dataLocations.dataDirectory);
    openDatabase();
    // Has to come after resetSchedulerState, which would wipe it.
    scheduler.state = StartingUp;
    uiSetTimer(RescanTimer, 2000);
}

bool openSimDatabase(const TempDirectory& dir) {
    if (!dir.ok()) return false;
    copyText(dir.program().c_str(), dataLocations.dataDirectory,
             sizeof dataLocations.dataDirectory);
    return openAlarmDatabase(dir.host() + "sTokAlm.dat", {zeroAlarm()});
}

int32_t addSimAlarm(const AlarmSpec& alarm) {
    // Lives until the return, so allocation and writing fall within one change. If no slot is
    // available, the negative result is passed on and nothing is written.
    RecordChange change;  // as the program adds an alarm: one change
    const int32_t slot = allocateRecord();
    if (slot >= 0) writeAlarm(slot, alarm);
    return slot;
}
