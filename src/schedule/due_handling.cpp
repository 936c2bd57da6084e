#include "schedule/due_handling.h"

#include "platform/clock.h"
#include "schedule/alarm_runner.h"
#include "schedule/alarm_scan.h"
#include "schedule/durations.h"
#include "schedule/next_occurrence.h"
#include "schedule/resume_point.h"
#include "schedule/scheduler_state.h"
#include "schedule/wake_for_alarms.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/error_trace.h"
#include "util/text.h"
#include "util/user_interface.h"

namespace {

constexpr uint32_t kNotificationOpenWaitMs = 1000;

bool needsDialog(uint32_t action, uint32_t warnOrCutoff) {
    const DialogRoute route = actionInfo(action).dialog;
    return route == DialogAlways || (route == DialogWhenTimed && warnOrCutoff > 0);
}

}  // namespace

PauseLength pauseLength(int index) {
    if (index < 0 || static_cast<size_t>(index) >= kDurationCount) index = kDefaultPauseIndex;
    const DurationChoice& d = kDurations[index];
    const TimeValue span = TimeValue{d.minutes} * kTimeMinute;
    // No pause timer waits for the last entry; only instant alarms use it.
    const uint32_t ms = static_cast<size_t>(index) < kPauseChoiceCount ? d.minutes * 60'000 : 0;
    return {d.name, ms, span, localNowValue() + span};
}

void onAlarmTimer() {
    // The flag is taken here and handed on to a dialog, or given back.
    DatabaseHold hold = DatabaseHold::takeNow();
    if (!hold) {
        uiSetTimer(AlarmTimer, kBusyAlarmRetryMs);
        return;
    }
    uiKillTimer(AlarmTimer);
    if (scheduler.dueRecord.gone()) {
        // Deleted since it was armed: nothing runs; the rescan finds the next one.
        hold.release();
        uiSetTimer(RescanTimer, kRescanAfterAlarmMs);
        return;
    }
    // Early by the local clock (the alarm was edited to a later time, or the
    // clock or its zone's rules changed unannounced): the scan waits again.
    if (readAlarmTime(scheduler.dueRecord) > localNowValue()) {
        hold.release();
        scanNowOrSoon();
        return;
    }
    const int32_t previous = scheduler.lastExecutedRecord;
    scheduler.lastExecutedRecord = scheduler.dueRecord;
    if (settings.exclusionEnabled && scheduler.state == Normal) {
        scheduler.resumeFromTime = settings.lastScanTime;
        scheduler.resumeFromRecord = previous;
        scheduler.resumeFromHandledUpTo = scheduler.handledUpTo;
    }
    settings.lastScanTime = scheduler.dueTime;
    // The settings file always holds the time of the last alarm dealt with.
    if (scheduler.state == Normal) saveSettings(false);

    const bool zoneApplies =
        settings.exclusionEnabled && (scheduler.state == Normal || scheduler.state == Deferring);
    if (zoneApplies && !isOutsideExclusionZone(settings.lastScanTime)) {
        // Held back: the scan goes on to the next alarm, and the catch-up
        // after the zone replays this one from scheduler.resumeFromTime.
        if (scheduler.state == Normal) scheduler.state = Deferring;
        hold.release();
        uiSetTimer(RescanTimer, kRescanAfterAlarmMs);
        return;
    }

    if (scheduler.state == Deferring) {
        scheduler.state = Resuming;
        scheduler.resumedRecord = scheduler.dueRecord;
        scheduler.resumedTime = settings.lastScanTime;
    }
    const int32_t slot = scheduler.dueRecord;
    // Read while the database is held; stored once the action has started.
    const AlarmRunMark mark = markOfAlarmRun(scheduler.state == Normal ? slot : -1);
    // Its occurrences up to this very moment are dealt with by this run.
    scheduler.handledUpTo = localNowValue() + 1;
    keepAwakeForAlarm();
    if (needsDialog(readNumber(slot, FieldAction), readNumber(slot, FieldWarnOrCutoff))) {
        // DatabaseBusy goes with it: the dialog releases it once it has read
        // the alarm. A dialog that could not be started leaves it to us.
        if (runnerStartNotification())
            hold.handOver();
        else
            recordError(ErrorThreadNotStarted);
    } else {
        hold.release();
        runnerExecuteAction(slot);
        if (DatabaseHold again = DatabaseHold::takeWithin3s()) {
            if (readNumber(slot, FieldRepeatType) == RepeatDeleteAfter)
                noteSchedulerWrite(deleteRecord(slot) != 0);
        } else {
            recordError(ErrorDeleteAfterSkipped);
        }
    }
    keepAlarmRunMark(mark);
    uiSetTimer(RescanTimer, kRescanAfterAlarmMs);
}

void onRescanTimer() {
    uiKillTimer(RescanTimer);
    if (scanAlarms() == kScanBusy) {
        uiSetTimer(RescanTimer, kBusyRescanRetryMs);
        return;
    }
    windowState.listRefreshRequested = true;
    if (settings.currentView == ViewPreview && windowState.visible)
        uiSetTimer(PreviewRefreshTimer, kPreviewRefreshMs);
    if (windowState.stealthState == 1 && !windowState.visible) {
        windowState.stealthState = 2;
        uiRemoveTrayIcon();
    }
}

void onPauseTimer() {
    scheduler.paused = false;
    uiKillTimer(PauseTimer);
    scanNowOrSoon();
}

// Set at the suspend too: a timer that counts the sleep may come before the
// resume broadcast, and its alarm then runs as the first replayed one.
void onPowerSuspend() { replayAfterSleep(); }

void onPowerResume() {
    replayAfterSleep();
    scanNowOrSoon();
}

void togglePause() {
    if (scheduler.paused) {
        scheduler.paused = false;
        uiKillTimer(PauseTimer);
        scanNowOrSoon();
        return;
    }
    const PauseLength pause =
        pauseLength(settings.defaultPauseIndex <= 12 ? static_cast<int>(settings.defaultPauseIndex)
                                                     : kDefaultPauseIndex);
    char question[80];
    copyText("This will disable alarms for ", question);
    appendText(question, pause.label);
    scheduler.pauseEnd = pause.end;
    if (uiAsk(BoxConfirm, question, nullptr, "Are you sure that you want to do this?", nullptr) ==
        BoxFirstButton) {
        uiKillTimer(AlarmTimer);
        scheduler.alarmArmed = false;
        uiSetTimer(PauseTimer, pause.milliseconds);
        scheduler.paused = true;
    }
    // Shows the paused tip, or arms again after a "no".
    scanNowOrSoon();
}

bool clockTickRefresh(AlarmRowSink sink, void* context) {
    if (!windowState.listRefreshRequested || DatabaseBusy.load()) return false;
    // A notification dialog may be about to change its record.
    if (compactionHold.load() > 0) platformSleep(kNotificationOpenWaitMs);
    if (settings.alarmsEnabled != 0 && alarmListRowsAreInUseAlarms()) {
        // One bulk read for both: the rows come from the scan's, as the file
        // was before the scan moved any alarm, as when they were read first.
        const bool read =
            fillAlarmListFrom(sink, context, [](AlarmSnapshot::EntryKeeper keep, void* rows) {
                return scanAlarms(keep, rows) != kScanBusy;
            });
        if (!read) return false;  // the request stays for the next tick
    } else {
        if (!tryAcquireDatabase()) return false;  // the request stays for the next tick
        fillAlarmList(sink, context);
        releaseDatabase();
        scanAlarms();
    }
    windowState.listRefreshRequested = false;
    return true;
}

SchedulerTimerOutcome onSchedulerTimer(unsigned id, AlarmRowSink sink, void* context) {
    switch (id) {
        case AlarmTimer:
            onAlarmTimer();
            return SchedulerTimerOutcome::Handled;
        case RescanTimer:
            onRescanTimer();
            return SchedulerTimerOutcome::Handled;
        case PauseTimer:
            onPauseTimer();
            return SchedulerTimerOutcome::Handled;
        case ClockTickTimer:
            return clockTickRefresh(sink, context) ? SchedulerTimerOutcome::ListRebuilt
                                                   : SchedulerTimerOutcome::Handled;
        default:
            return SchedulerTimerOutcome::NotScheduler;
    }
}
