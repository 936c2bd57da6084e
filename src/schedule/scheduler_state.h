#pragma once
// Scheduler results shared with the rest of the program. All of it belongs
// to the UI thread, except DueRecord, which a starting notification dialog
// reads while it holds DatabaseBusy.
#include <cstdint>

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
extern int32_t ResumeFromRecord;
// The alarm let through at the end of an exclusion zone and its time: the
// catch-up that follows must not run it a second time. -1 when none.
extern int32_t ResumedRecord;
extern TimeValue ResumedTime;

extern bool AlarmArmed;             // the last scan armed timer 1 or 2 for an alarm
extern int32_t DueRecord;           // the alarm timer 1 will run
extern int32_t LastFoundRecord;     // the alarm the last scan found, -1 when none
extern int32_t LastExecutedRecord;  // the alarm last handed to execution
extern TimeValue FoundTime;         // the time found by the last findNextAlarm
extern int32_t TipRecord;           // the alarm shown in the tray tip
extern TimeValue TipTime;
extern int32_t alarmCount;  // in-use records at the last scan
extern bool Paused;
extern TimeValue PauseEnd;

// "No alarm": later than any real alarm (a day in the year 2962).
constexpr TimeValue kNoAlarmTime = (TimeValue{99'999'999} << 32) | 99;

// Everything above as a fresh process has it (start-up sets StartingUp).
void resetSchedulerState();
