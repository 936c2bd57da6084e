#include "schedule/alarm_runner.h"

#include "storage/database_busy.h"

namespace {
AlarmRunner installed{};
}

void installAlarmRunner(const AlarmRunner& runner) { installed = runner; }

bool runnerStartNotification() {
    if (installed.startNotification) return installed.startNotification();
    releaseDatabase();  // as a dialog would, once it has read the alarm
    return true;
}

void runnerExecuteAction(int32_t slot) {
    if (installed.executeAction) installed.executeAction(slot);
}
