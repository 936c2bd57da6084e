#pragma once
// Scheduler results shared with the rest of the program. All of it belongs
// to the UI thread, except DueRecord, which a starting notification dialog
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

extern int SchedulerState;
// lastScanTime as it was when the exclusion zone first held an alarm back.
extern TimeValue ResumeFromTime;
// The alarm last handled at ResumeFromTime: alarms at that time in this slot
// or below had run before the zone, so the catch-up starts after it.
// Kept true across moves as LastExecutedRecord is (followSameMomentPlaces).
extern int32_t ResumeFromRecord;
// The alarm let through at the end of an exclusion zone and its time: the
// catch-up that follows must not run it a second time. -1 when none.
extern HeldSlot ResumedRecord;
extern TimeValue ResumedTime;

extern bool AlarmArmed;           // the last scan armed timer 1 or 2 for an alarm
extern HeldSlot DueRecord;        // the alarm timer 1 will run; -1 when it is gone
extern HeldSlot LastFoundRecord;  // the alarm the last scan found, -1 when none
// The alarm last handed to execution. Not an alarm followed but a place in
// the walk: alarms due at lastScanTime in this slot or below have been
// handled. When records move it becomes the highest new slot of those
// handled alarms, so none of them runs again (followSameMomentPlaces).
extern int32_t LastExecutedRecord;
extern TimeValue FoundTime;  // the time found by the last findNextAlarm
extern HeldSlot TipRecord;   // the alarm shown in the tray tip
extern TimeValue TipTime;
extern int32_t alarmCount;  // in-use records at the last scan
extern bool Paused;
extern TimeValue PauseEnd;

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
