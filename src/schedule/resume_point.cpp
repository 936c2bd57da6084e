#include "schedule/resume_point.h"

#include "platform/clock.h"
#include "schedule/scheduler_state.h"
#include "schedule/wall_clock.h"
#include "storage/extra_settings.h"
#include "storage/record_file.h"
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

AlarmRunMark markOfAlarmRun(int32_t slot) {
    return {slot, settings.lastScanTime, recordDigest(slot)};
}

void keepAlarmRunMark(const AlarmRunMark& mark) {
    if (mark.digest == 0 || mark == extraSettings.lastAlarmRun) return;
    extraSettings.lastAlarmRun = mark;
    // Not saved (a full disk): the file keeps an older mark, of another
    // moment or of a record since changed, which the next start passes over.
    saveExtraSettings();
}

void keepRunMarkInStep() {
    const AlarmRunMark& mark = extraSettings.lastAlarmRun;
    if (scheduler.state != Normal || mark.slot < 0 || mark.time != settings.lastScanTime ||
        mark.slot == scheduler.lastExecutedRecord)
        return;
    keepAlarmRunMark(markOfAlarmRun(scheduler.lastExecutedRecord));
}

void resumeAtLastRun() {
    const AlarmRunMark& mark = extraSettings.lastAlarmRun;
    const bool standing = mark.slot >= 0 && mark.time == settings.lastScanTime &&
                          mark.digest != 0 && recordDigest(mark.slot) == mark.digest;
    scheduler.lastExecutedRecord = standing ? mark.slot : 0;
}
