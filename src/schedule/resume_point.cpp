#include "schedule/resume_point.h"

#include "platform/clock.h"
#include "schedule/scheduler_state.h"
#include "schedule/wall_clock.h"
#include "storage/settings.h"

void keepResumePointForNextStart() {
    if (scheduler.state != Normal && scheduler.resumeFromTime != 0)
        settings.lastScanTime = scheduler.resumeFromTime;
}

void settleScanTimeAtEnd() {
    // Alarms up to now count as handled once the start-up catch-up is over.
    if (scheduler.state != StartingUp)
        settings.lastScanTime = scanTimeAtNow(settings.lastScanTime, localNowValue());
    keepResumePointForNextStart();
}
