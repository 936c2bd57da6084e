#include "schedule/scheduler_state.h"

int SchedulerState = Normal;
TimeValue ResumeFromTime = 0;
int32_t ResumeFromRecord = 0;
int32_t ResumedRecord = -1;
TimeValue ResumedTime = 0;
bool AlarmArmed = false;
int32_t DueRecord = -1;
int32_t LastFoundRecord = -1;
int32_t LastExecutedRecord = 0;
TimeValue FoundTime = 0;
int32_t TipRecord = -1;
TimeValue TipTime = 0;
int32_t alarmCount = 0;
bool Paused = false;
TimeValue PauseEnd = 0;

void resetSchedulerState() {
    SchedulerState = Normal;
    ResumeFromTime = 0;
    ResumeFromRecord = 0;
    ResumedRecord = -1;
    ResumedTime = 0;
    AlarmArmed = false;
    DueRecord = -1;
    LastFoundRecord = -1;
    LastExecutedRecord = 0;
    FoundTime = 0;
    TipRecord = -1;
    TipTime = 0;
    alarmCount = 0;
    Paused = false;
    PauseEnd = 0;
}
