#pragma once
// Scheduler results shared with the rest of the program. All of it belongs
// to the UI thread, except scheduler.dueRecord, which a starting notification dialog
// reads while it holds DatabaseBusy.
#include <cstdint>

#include "storage/held_slot.h"
#include "util/time_value.h"

enum SchedulerStateCode {
    Normal = 0,
    Deferring = 1,      // the exclusion zone has held an alarm back
    Resuming = 2,       // the first alarm after the zone has been let through
    CatchingUp = 3,     // replaying missed or held-back alarms
    StartingUp = 10,    // from start until the first catch-up is finished
    RefugeeCheck = 11,  // only inside one scan, during the refugee pass
};

// The scheduler's results, one instance (scheduler) owned by this module.
struct SchedulerResults {
    int state = Normal;
    // lastScanTime as it was when the exclusion zone first held an alarm back.
    TimeValue resumeFromTime = 0;
    // The alarm last handled at resumeFromTime: alarms at that time in this
    // slot or below had run before the zone, so the catch-up starts after it.
    // Kept true across moves as lastExecutedRecord is (followSameMomentPlaces).
    int32_t resumeFromRecord = 0;
    // The alarm let through at the end of an exclusion zone and its time: the
    // catch-up that follows must not run it a second time. -1 when none.
    HeldSlot resumedRecord{-1};
    TimeValue resumedTime = 0;
    // The alarms handled at lastScanTime (in lastExecutedRecord or below)
    // have their occurrences before this moment dealt with: those up to the
    // moment the last of them ran, then those before the present of the scan
    // that moved them on. resumeFromHandledUpTo is the same for the alarms
    // handled at resumeFromTime.
    TimeValue handledUpTo = 0;
    TimeValue resumeFromHandledUpTo = 0;
    // A replay after a sleep or the zone has begun and its first scan is to
    // come; replayFrom is the place the scans before it had reached.
    bool replayStarts = false;
    struct HandledPlace {
        TimeValue time = 0;  // the scan time
        int32_t record = 0;  // the same-moment frontier there, followed across moves
        TimeValue upTo = 0;  // handledUpTo then
    } replayFrom;

    bool alarmArmed = false;  // the last scan armed timer 1 or 2 for an alarm
    HeldSlot dueRecord{-1};   // the alarm timer 1 will run; -1 when it is gone
    // Its occurrence as the scan found it: what timer 1 runs and the wake timer
    // waits for. The file holds an older time when the scan's move of it could
    // not be stored, and the scan's copy is what counts then.
    TimeValue dueTime = 0;
    HeldSlot lastFoundRecord{-1};  // the alarm the last scan found, -1 when none
    // The alarm last handed to execution. Not an alarm followed but a place in
    // the walk: alarms due at lastScanTime in this slot or below have been
    // handled. When records move it becomes the highest new slot of those
    // handled alarms, so none of them runs again (followSameMomentPlaces).
    int32_t lastExecutedRecord = 0;
    TimeValue foundTime = 0;  // the time found by the last findNextAlarm
    HeldSlot tipRecord{-1};   // the alarm shown in the tray tip
    TimeValue tipTime = 0;
    int32_t alarmCount = 0;  // in-use records at the last scan
    bool paused = false;
    TimeValue pauseEnd = 0;
    // A move or deletion of the scheduler's own could not be stored and the
    // user has been told; the next one stored clears it (see noteSchedulerWrite).
    bool unstoredWriteShown = false;
};
extern SchedulerResults scheduler;

// "No alarm": later than any real alarm (a day in the year 2962).
constexpr TimeValue kNoAlarmTime = (TimeValue{99'999'999} << 32) | 99;

// The place in the walk of a same-moment frontier (LastExecutedRecord at
// lastScanTime, ResumeFromRecord at ResumeFromTime) after the moves: the
// highest new slot of an alarm at `moment` that was at or below `frontier`,
// so none of those runs again; with none, just below the lowest alarm at
// that moment that was above it, so none of those is skipped. -1 stays -1.
struct AlarmSnapshot;
int32_t followFrontier(int32_t frontier, TimeValue moment, const AlarmSnapshot& after,
                       const SlotMoves& moves);

// Everything above as a fresh process has it (start-up sets StartingUp).
void resetSchedulerState();

// The outcome of a change nobody waits on: a scan moving alarms on, the
// deletion of a Delete After alarm that ran. A failure (a full disk) is shown
// once in a tray balloon, until a later one is stored; a database opened
// read-only was already reported at start-up.
void noteSchedulerWrite(bool stored);
