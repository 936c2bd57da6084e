#include "schedule/scheduler_state.h"

int SchedulerState = Normal;
uint64_t ResumeFromTime = 0;
bool AlarmArmed = false;
int32_t DueRecord = -1;
int32_t LastFoundRecord = 0;
int32_t LastExecutedRecord = 0;
