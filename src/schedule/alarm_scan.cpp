// The scan reads the alarms once, in bulk, and does all its walking on that
// copy: advancing, finding the next alarm, the catch-up and the tray tip.
#include "schedule/alarm_scan.h"

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/locale.h"
#include "schedule/alarm_snapshot.h"
#include "schedule/missed_alarms.h"
#include "schedule/next_occurrence.h"
#include "schedule/resume_point.h"
#include "schedule/scheduler_state.h"
#include "schedule/wake_for_alarms.h"
#include "schedule/wall_clock.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/text.h"
#include "util/user_interface.h"

namespace {

// recordStatusGeneration at the scan snapshot's last read on this thread; 0
// (never a generation) before the first.
thread_local uint64_t scannedGeneration = 0;

constexpr uint32_t kFarAlarmHigh = 1000;                      // gap upper word: about 4.97 days
constexpr TimeValue kOverdueGap = 20'000;                     // 2 ms
constexpr TimeValue kRefugeeLookBack = TimeValue{500} << 32;  // about 59 h 39 min
constexpr size_t kLineSize = 600;

// The gap is counted to the moment the clock reads `when`, whole
// milliseconds rounded up: a timer never comes before its time.
void waitFor(unsigned timer, TimeValue when) {
    const TimeValue until = timeUntilWallClock(when);
    const TimeValue gap = until > 0 ? until : kOverdueGap;
    if (timeHighPart(gap) >= kFarAlarmHigh)
        uiSetTimer(RescanTimer, kFarRescanMs);
    else
        uiSetTimer(timer, static_cast<uint32_t>((gap + 9'999) / 10'000));
}

bool isSaferShutdownKind(const AlarmEntry& e) {
    return settings.saferShutdown && actionInfo(e.action).has(ShutdownKind);
}

// The alarms handled at the place a replay starts from: they ran before it.
bool handledBeforeTheReplay(const AlarmEntry& e) {
    return e.time == scheduler.replayFrom.time && e.slot <= scheduler.replayFrom.record;
}
bool notHandledBeforeTheReplay(const AlarmEntry& e) { return !handledBeforeTheReplay(e); }

// Missed alarms that are not replayed, and the alarm already let through at
// the end of an exclusion zone, which the catch-up after it must not run again.
bool skipInCatchUp(const AlarmEntry& e) {
    if (e.flags & AlarmFlags::Casual) return true;
    if (isSaferShutdownKind(e)) return true;
    return e.slot == scheduler.resumedRecord && e.time == scheduler.resumedTime;
}

std::string alarmText(int32_t slot) {
    char text[kAlarmTextWidth];
    return readText(slot, FieldAlarmText, text, sizeof text);
}

// For the replay's summary: the missed alarms this replay passes over, and why.
void notePassedOver(const AlarmSnapshot& snapshot, TimeValue now) {
    const TimeValue last = settings.lastScanTime;
    for (const AlarmEntry& e : snapshot.alarms) {
        const bool missed =
            e.time <= now &&
            (e.time > last || (e.time == last && e.slot > scheduler.lastExecutedRecord));
        if (!missed) continue;
        MissedOutcome why;
        if (e.enabled != 1)
            why = MissedOutcome::Disabled;
        else if (e.flags & AlarmFlags::Casual)
            why = MissedOutcome::Casual;
        else if (isSaferShutdownKind(e))
            why = MissedOutcome::SaferShutdown;
        else
            continue;
        noteMissedAlarm({e.slot, e.time, 0, why, alarmText(e.slot)});
    }
}

bool isSubtle(const AlarmEntry& e) { return (e.flags & AlarmFlags::Subtle) != 0; }

void formatTimeAndDate(TimeValue time, char* out, size_t size) {
    CivilTime c{};
    timeToCivil(time, &c);
    char part[128];
    platformFormatUserTime(c, part, sizeof part);
    copyText(part, out, size);
    appendText(out, size, " on ");
    platformFormatShortDate(c, part, sizeof part);
    appendText(out, size, part);
}

void formatLineAt(int32_t slot, TimeValue time, bool withText, char* out, size_t size) {
    formatTimeAndDate(time, out, size);
    if (!withText) return;
    char text[kAlarmTextWidth];
    readText(slot, FieldAlarmText, text, sizeof text);
    appendText(out, size, " -\"");
    appendText(out, size, text);
    appendText(out, size, "\"");
}

// The tray tip after arming n (step 8.4).
void rebuildTrayTip(const AlarmSnapshot& snapshot, const AlarmEntry& n) {
    char due[kLineSize] = "";
    if (settings.trayTipMode == TipMagic10) {
        // The ordinal of slot 10 taken as a slot number: a fixed alarm chosen
        // by position, as the mode has always worked.
        scheduler.tipRecord = snapshot.ordinalOf(10);
        if (scheduler.tipRecord == -1) return;
        scheduler.tipTime = readAlarmTime(scheduler.tipRecord);
    } else {
        formatLineAt(n.slot, n.time, true, due, sizeof due);
        scheduler.tipRecord = n.slot;
        scheduler.tipTime = n.time;
        if (isSubtle(n)) {
            TimeValue found;
            int32_t plain = nextAlarmIn(snapshot, n.slot, n.time, &found, isSubtle);
            scheduler.foundTime = found;
            if (plain != -1) {
                scheduler.tipRecord = plain;
                scheduler.tipTime = found;
            }
        }
    }
    if (scheduler.tipRecord == n.slot) due[0] = 0;
    char tip[2 * kLineSize + 4];
    formatLineAt(scheduler.tipRecord, scheduler.tipTime, true, tip, sizeof tip);
    if (due[0]) {
        appendText(tip, sizeof tip, "\r\n");
        appendText(tip, sizeof tip, due);
    }
    uiSetTrayTip(tip);
}

// Timer 1 for the moment the local clock reaches scheduler.foundTime (timer 2 when it
// is days away), or timer 2 for rescanAt when that comes first.
void arm(const AlarmSnapshot& snapshot, int32_t n, TimeValue rescanAt = kNoAlarmTime) {
    const bool rescanFirst = rescanAt < scheduler.foundTime;
    waitFor(rescanFirst ? RescanTimer : AlarmTimer, rescanFirst ? rescanAt : scheduler.foundTime);
    scheduler.dueRecord = n;
    scheduler.dueTime = scheduler.foundTime;
    scheduler.lastFoundRecord = n;
    scheduler.tipRecord = n;
    if (scheduler.state == Normal || scheduler.state == Deferring) {
        if (const AlarmEntry* e = snapshot.find(n)) rebuildTrayTip(snapshot, *e);
    }
    scheduler.alarmArmed = true;
}

// Step 9: the views that show the next alarm.
void refreshViews() {
    if (!windowState.visible || (scheduler.state != Normal && scheduler.state != Deferring)) return;
    if (settings.currentView == ViewPreview) {
        uiRefreshPreview();
        windowState.listRefreshRequested = true;
    } else if (settings.currentView == ViewLarge) {
        if (settings.trayTipMode == TipAlarmTime) uiRepaintMainWindow();
    } else {
        windowState.listRefreshRequested = true;
    }
}

// Normal operation: from the last scan time on.
int32_t findFromLastScan(AlarmSnapshot& snapshot, TimeValue now) {
    const TimeValue last = settings.lastScanTime;
    // A time that a spring-forward change skipped falls due at the end of
    // the gap, with every later time up to the clock's reading then: the
    // alarm that ran moves past them, once for all; the others still run.
    const TimeValue reached = wallClockReading(last);
    if (reached > last) advanceSlotIn(snapshot, scheduler.lastExecutedRecord, reached + 1);
    int32_t n = advanceAndFindIn(snapshot, last, scheduler.lastExecutedRecord, last,
                                 &scheduler.foundTime, heldBackByZone);
    if (scheduler.foundTime > reached) {
        // Not another alarm of the same moment: repeating alarms that fell due
        // while the last one was handled move past the present; one-time
        // alarms in that gap are still found and run at once.
        n = advanceAndFindIn(snapshot, now, scheduler.lastExecutedRecord, last,
                             &scheduler.foundTime, heldBackByZone);
        scheduler.handledUpTo = now;
    }
    return n;
}

// Start-up and the end of an exclusion zone: replay what was missed, one
// alarm per scan, then return to normal operation.
int32_t catchUp(AlarmSnapshot& snapshot, TimeValue now) {
    if (scheduler.state == Resuming) {
        settings.lastScanTime = scheduler.resumeFromTime;
        scheduler.state = CatchingUp;
        scheduler.lastExecutedRecord = scheduler.resumeFromRecord;
        scheduler.replayStarts = true;
        scheduler.replayFrom = {scheduler.resumeFromTime, scheduler.resumeFromRecord,
                                scheduler.resumeFromHandledUpTo};
    }
    if (settings.lastScanTime > now && scanTimeAtNow(settings.lastScanTime, now) == now) {
        // The clock was set back (not the autumn change, which leaves the
        // alarms it has shown behind).
        settings.lastScanTime = now;
        saveSettings(false);
    }
    // A file that could not take the scans' moves (a full disk) holds older
    // times than the scans gave the repeating alarms: at the replay's first
    // scan they are moved on as the scans before it moved them, so their
    // occurrences since then are still replayed. Those handled at the place
    // the replay starts from move past the moment they were dealt with up to
    // (not past their own time: an occurrence that came while one ran late
    // was passed over then), the others up to that place. A file that took
    // the moves has nothing to move here, but for an alarm that ran just
    // before the sleep, before the scan that would have moved it. (Not at
    // start-up, where boot alarms move by other rules.)
    if (scheduler.replayStarts && scheduler.state == CatchingUp) {
        advanceIn(snapshot, scheduler.replayFrom.upTo, notHandledBeforeTheReplay);
        advanceIn(snapshot, settings.lastScanTime);
    }
    scheduler.replayStarts = false;
    if (scheduler.state == StartingUp && !missedReplayActive()) beginMissedReplay();
    if (missedReplayActive()) notePassedOver(snapshot, now);
    int32_t n = nextAlarmIn(snapshot, scheduler.lastExecutedRecord, settings.lastScanTime,
                            &scheduler.foundTime, skipInCatchUp);
    if (n != -1 && scheduler.foundTime <= now) {  // missed: armed now, due at once
        noteMissedAlarm({n, scheduler.foundTime, now, MissedOutcome::Ran, alarmText(n)});
        return n;
    }

    // A start that replayed nothing leaves the settings to be saved at the end.
    const bool replayed = scheduler.state != StartingUp || !missedAlarmsSoFar().empty();
    const TimeValue now2 = localNowValue();
    if (scheduler.state == StartingUp) {
        advanceIn(snapshot, now2);  // boot alarms are placed here
        if (settings.checkRefugeeAlarms && now2 > kRefugeeLookBack) {
            scheduler.state = RefugeeCheck;
            advanceIn(snapshot, now2 - kRefugeeLookBack);
        }
    }
    scheduler.state = Normal;
    scheduler.resumedRecord = -1;
    endMissedReplay();
    advanceIn(snapshot, now2);
    settings.lastScanTime = scanTimeAtNow(settings.lastScanTime, now);
    // What the catch-up ran is behind the saved scan time now: a start after
    // a kill does not replay it again.
    if (replayed) saveSettings(false);
    return nextAlarmIn(snapshot, -1, settings.lastScanTime, &scheduler.foundTime);
}

}  // namespace

int32_t findNextAlarm(int32_t start, TimeValue reference) {
    AlarmSnapshot snapshot;
    snapshot.read();
    return nextAlarmIn(snapshot, start, reference, &scheduler.foundTime);
}

bool scannedAlarmCount(int32_t slot, int32_t* ordinal, int32_t* count) {
    if (scannedGeneration != recordStatusGeneration()) return false;
    // Only scans read into this snapshot, and they move times, never slots.
    const AlarmSnapshot& snapshot = AlarmSnapshot::scratch(0);
    *ordinal = snapshot.ordinalOf(slot);
    *count = static_cast<int32_t>(snapshot.alarms.size());
    return true;
}

void formatAlarmLine(int32_t slot, bool withText, char* out, size_t size) {
    formatLineAt(slot, readAlarmTime(slot), withText, out, size);
}

void formatPausedTip(char* out, size_t size) {
    copyText("Alarms Paused until ", out, size);
    char when[kLineSize];
    formatTimeAndDate(scheduler.pauseEnd, when, sizeof when);
    appendText(out, size, when);
}

int scanAlarms(AlarmSnapshot::EntryKeeper keep, void* context) {
    if (settings.alarmsEnabled == 0) {
        cancelWakeTimer();
        return 1;
    }
    // The list's sort may hold the database for longer than three seconds
    // and asks for a scan when it ends: no use waiting for it.
    if (windowState.listSortRunning) return kScanBusy;
    DatabaseHold hold = DatabaseHold::takeWithin3s();
    if (!hold) return kScanBusy;
    uiKillTimer(AlarmTimer);
    scheduler.alarmArmed = false;
    AlarmSnapshot& snapshot = AlarmSnapshot::scratch(0);
    snapshot.read(keep, context);
    scannedGeneration = recordStatusGeneration();
    scheduler.alarmCount = static_cast<int32_t>(snapshot.alarms.size());

    if (scheduler.paused) {
        // Nothing is armed while paused, whatever the tip mode.
        char tip[kLineSize];
        formatPausedTip(tip, sizeof tip);
        uiSetTrayTip(tip);
        cancelWakeTimer();
        return 1;
    }

    const TimeValue now = localNowValue();
    // The zone is over once the clock has left it: what it held back is
    // replayed now, whether or not an alarm after it has come.
    if (scheduler.state == Deferring && isOutsideExclusionZone(now)) {
        scheduler.state = Resuming;
        scheduler.resumedRecord = -1;
    }
    const int32_t n = scheduler.state == Normal || scheduler.state == Deferring
                          ? findFromLastScan(snapshot, now)
                          : catchUp(snapshot, now);
    keepRunMarkInStep();
    // While it holds alarms back, a scan comes at the zone's end at the latest.
    const TimeValue zoneEnd = scheduler.state == Deferring ? exclusionZoneEnd(now) : kNoAlarmTime;
    if (n != -1) {
        arm(snapshot, n, zoneEnd);
        // dueTime: the tray tip's search for a plain alarm after a subtle one
        // leaves foundTime on that later alarm.
        followScheduleWithWakeTimer(true, std::min(scheduler.dueTime, zoneEnd));
    } else {
        scheduler.lastFoundRecord = -1;
        if (zoneEnd != kNoAlarmTime) waitFor(RescanTimer, zoneEnd);
        followScheduleWithWakeTimer(zoneEnd != kNoAlarmTime, zoneEnd);
    }

    refreshViews();  // the preview reads under this scan's hold
    return 1;
}

void replayAfterSleep() {
    if (scheduler.paused) return;  // the pause passes over repeating alarms, asleep or not
    beginMissedReplay();
    if (scheduler.state == Normal) {
        scheduler.state = CatchingUp;
        scheduler.replayStarts = true;
        scheduler.replayFrom = {settings.lastScanTime, scheduler.lastExecutedRecord,
                                scheduler.handledUpTo};
    } else if (scheduler.state == Deferring) {
        scheduler.state = Resuming;  // from where the zone began holding back
        scheduler.resumedRecord = -1;
    }
}

void scanNowOrSoon() {
    if (scanAlarms() == kScanBusy) uiSetTimer(RescanTimer, kBusyRescanRetryMs);
}
