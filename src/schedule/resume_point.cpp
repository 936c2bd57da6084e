#include "schedule/resume_point.h"

#include "schedule/scheduler_state.h"
#include "storage/settings.h"

void keepResumePointForNextStart() {
    if (SchedulerState != Normal && ResumeFromTime != 0) settings.lastScanTime = ResumeFromTime;
}
