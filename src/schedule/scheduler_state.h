#pragma once
// Scheduler results shared with the rest of the program.
#include <cstdint>

enum SchedulerStateCode {
    Normal = 0,
    Deferring = 1,
    Resuming = 2,
    CatchingUp = 3,
    StartingUp = 10,
    RefugeeCheck = 11,
};

extern int SchedulerState;
// The scan time saved when the scheduler left normal operation.
extern uint64_t ResumeFromTime;
extern bool AlarmArmed;
extern int32_t DueRecord;
extern int32_t LastFoundRecord;
extern int32_t LastExecutedRecord;
