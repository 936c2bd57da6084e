#include "schedule/alarm_runner.h"

#include "storage/database_busy.h"

namespace {
AlarmRunner installed{};
}

void installAlarmRunner(const AlarmRunner& runner) { installed = runner; }

void runnerStartNotification() {
    if (installed.startNotification)
        installed.startNotification();
    else
        releaseDatabase();
}

void runnerExecuteAction(int32_t slot) {
    if (installed.executeAction) installed.executeAction(slot);
}
