/*
 * Holds what the notification dialog decides, without its window. readNotificationAlarm copies the
 * alarm's record and the scheduler's state, and planNotification turns such a copy into the
 * opening state, texts and timers without going back to the record. Later the alarm is either
 * finished, which deletes a "Delete After" one, or snoozed to a new time. Reading and snoozing
 * expect the caller to hold DatabaseBusy; finishNotifiedAlarm takes it itself.
 */
#include "actions/notification.h"

#include "platform/clock.h"
#include "platform/locale.h"
#include "schedule/alarm_list.h"
#include "schedule/scheduler_state.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "util/error_trace.h"
#include "util/text.h"

namespace {

// SetTimer takes at most 0x7FFFFFFF ms; a larger cut-off waits that long.
constexpr uint64_t kLongestTimerMs = 0x7FFFFFFF;

uint32_t timerMs(uint64_t ms) {
    return static_cast<uint32_t>(ms < kLongestTimerMs ? ms : kLongestTimerMs);
}

}  // namespace

HeldSlot notificationEditSlot{-1};

TimeValue snoozeDuration(uint32_t index) {
    if (index >= kSnoozeCount) index = kSnoozeCount - 1;
    return TimeValue{kDurations[index].minutes} * kTimeMinute;
}

NotificationAlarm readNotificationAlarm(int32_t slot) {
    NotificationAlarm alarm{};
    alarm.repeatType = readNumber(slot, FieldRepeatType);
    alarm.repeatInterval = readNumber(slot, FieldRepeatInterval);
    alarm.repeatUnit = readNumber(slot, FieldRepeatUnit);
    alarm.repeatSound = readNumber(slot, FieldRepeatSound);
    alarm.action = readNumber(slot, FieldAction);
    alarm.warnOrCutoff = readNumber(slot, FieldWarnOrCutoff);
    alarm.dueTime = readAlarmTime(slot);
    // A scan's move that the file could not take (a full disk) leaves the
    // occurrence before in the file; the one timer 1 ran is the scan's own.
    if (scheduler.dueRecord == slot && scheduler.dueTime > alarm.dueTime)
        alarm.dueTime = scheduler.dueTime;
    // Copied along with the record, so that the dialog can plan from the state at the hand-over
    // even if the scheduler has moved on since.
    alarm.schedulerState = scheduler.state;
    readText(slot, FieldAlarmText, alarm.alarmText, sizeof alarm.alarmText);
    return alarm;
}

void dueLineText(TimeValue due, TimeValue now, char* out, size_t size) {
    // With no room even for the terminator, nothing may be written.
    if (size == 0) return;
    // Emptied first, so that a due time of 0 or one that cannot be converted leaves an empty line.
    out[0] = '\0';
    CivilTime at{};
    CivilTime today{};
    if (due == 0 || !timeToCivil(due, &at) || !timeToCivil(now, &today)) return;
    char text[64] = "";
    copyText("Due at ", out, size);
    platformFormatUserTime(at, text, sizeof text);
    appendText(out, size, text);
    // All three parts count: the 5th of another month has the same day number but is not today.
    if (at.year != today.year || at.month != today.month || at.day != today.day) {
        platformFormatShortDate(at, text, sizeof text);
        appendText(out, size, " on ");
        appendText(out, size, text);
    }
    // Due at 9:00:00, the alarm is late from 9:01:00 on, not at 9:00:59. The test also keeps the
    // difference below from going negative when now is before the due time.
    if (now >= due + kTimeMinute) {
        char late[80] = "";
        formatDuration((now - due) / kTimeSecond, true, late, sizeof late);
        appendText(out, size, " (");
        appendText(out, size, late);
        appendText(out, size, " late)");
    }
}

void repeatLineText(uint32_t repeatType, uint32_t interval, uint32_t unit, char* out, size_t size) {
    if (size == 0) return;
    out[0] = 0;
    if (repeatType != RepeatEvery && repeatType != RepeatSetOnBoot) return;
    char number[16];
    formatDecimal(static_cast<int32_t>(interval), number, sizeof number);
    // Units past the list read as years.
    const char* unitText = unit < UnitYears ? unitName(unit) : unitName(UnitYears);
    copyText("Next Repeat: ", out, size);
    appendText(out, size, number);
    appendText(out, size, " ");
    appendText(out, size, unitText);
    if (repeatType == RepeatSetOnBoot) appendText(out, size, " after reboot");
}

const char* warningWord(uint32_t action) { return actionInfo(action).warningWord; }

// The tests go in order: an action that rings at opening, then one whose window may be cut off,
// and whatever is left gets a warning countdown.
NotificationPlan planNotification(const NotificationAlarm& alarm, int schedulerState) {
    NotificationPlan plan{};
    repeatLineText(alarm.repeatType, alarm.repeatInterval, alarm.repeatUnit, plan.repeatLine,
                   sizeof plan.repeatLine);
    // The scheduler fires alarms whose time has passed in these two states.
    if (schedulerState == Resuming || schedulerState == StartingUp)
        copyText("Time has happened", plan.statusLine);

    // The same field is minutes for a cut-off and seconds for a warning: 30 means 1,800,000 ms in
    // the first case and 30,000 ms in the second.
    uint32_t cutoffMinutes = alarm.warnOrCutoff;
    const ActionInfo& info = actionInfo(alarm.action);
    if (info.has(RingsAtOpening)) {
        plan.state = Ringing;
        plan.runAtOpening = true;
        plan.repeatSound = alarm.repeatSound == 1;
    } else if (info.timing == TimingCutOff) {  // a window waiting to be seen (Window Only)
        plan.state = Showing;
    } else {
        // The warning uses warnOrCutoff up as seconds: no cut-off follows.
        plan.state = Warning;
        // Set even for a countdown of 0, unlike the cut-off below, where 0 means no timer.
        plan.closeTimer = true;
        plan.closeTimerMs = timerMs(uint64_t{alarm.warnOrCutoff} * 1000);
        // Replaces "Time has happened" if that was set above; a warning shows only its own line.
        copyText(warningWord(alarm.action), plan.statusLine);
        appendText(plan.statusLine, " in progress...");
        plan.showAbort = true;
        // Without this the block below would set the timer again, reading the warning's seconds as
        // minutes.
        cutoffMinutes = 0;
    }
    if (cutoffMinutes > 0) {
        plan.closeTimer = true;
        // Multiplied in 64 bits: in 32 bits 71583 minutes would wrap to under 13 seconds, while
        // here timerMs cuts them to the longest timer.
        plan.closeTimerMs = timerMs(uint64_t{cutoffMinutes} * 60000);
    }
    return plan;
}

void finishNotifiedAlarm(int32_t slot, uint32_t repeatType) {
    // Other repeat types keep their record, and return before the lock is taken.
    if (repeatType != RepeatDeleteAfter) return;
    acquireDatabase();
    noteSchedulerWrite(deleteRecord(slot) != 0);
    releaseDatabase();
}

bool snoozeAlarm(uint32_t durationIndex, int32_t slot) {
    // Counted from now, not from the old due time, so snoozing a late alarm still gives the full
    // span.
    TimeValue due = localNowValue() + snoozeDuration(durationIndex);
    // The copy and its new time land together: never a second live copy of
    // the alarm at its old time.
    RecordChange change;
    int32_t chosen = slot;
    if (readNumber(slot, FieldRepeatType) != RepeatDeleteAfter) {
        chosen = allocateRecord();
        // Leaves before the first write, so the alarm stays as it was when no slot is free.
        if (chosen < 0) {
            recordError(ErrorNoFreeSlot);
            return false;
        }
        copyRecord(slot, chosen);
        // Has to follow copyRecord, which brings the original's repeat type along. As a "Delete
        // After" alarm the copy goes away once finished, and snoozing it again moves it instead of
        // making another copy.
        writeNumber(chosen, FieldRepeatType, RepeatDeleteAfter);
    }
    // chosen is the copy, or the alarm itself if it was already "Delete After"; in the first case
    // the original's time is not touched.
    writeNumber(chosen, FieldTimeHigh, timeHighPart(due));
    writeNumber(chosen, FieldTimeLow, timeLowPart(due));
    return true;
}
