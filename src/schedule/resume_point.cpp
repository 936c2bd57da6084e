#include "schedule/resume_point.h"

#include "platform/clock.h"
#include "schedule/scheduler_state.h"
#include "schedule/wall_clock.h"
#include "storage/settings.h"

void keepResumePointForNextStart() {
    if (SchedulerState != Normal && ResumeFromTime != 0) settings.lastScanTime = ResumeFromTime;
}

void settleScanTimeAtEnd() {
    // Alarms up to now count as handled once the start-up catch-up is over.
    if (SchedulerState != StartingUp)
        settings.lastScanTime = scanTimeAtNow(settings.lastScanTime, localNowValue());
    keepResumePointForNextStart();
}
