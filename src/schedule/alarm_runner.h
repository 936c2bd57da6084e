#pragma once
// How the scheduler hands a due alarm to the layer that runs it. The actions
// layer sits above the scheduler, so it installs its functions here (the core
// does it at start-up) and tests install recorders.
//
// Until a runner is installed a hand-over runs nothing; startNotification
// then releases DatabaseBusy itself, as a dialog would after reading the alarm.
#include <cstdint>

struct AlarmRunner {
    // Starts the notification dialog for scheduler.dueRecord on a new thread. The caller
    // holds DatabaseBusy and hands it over: the dialog releases it once it
    // has read the alarm. False when no thread could be started: the flag
    // then stays with the caller.
    bool (*startNotification)();
    // Runs the alarm's action at once, on the calling thread. The caller does
    // not hold DatabaseBusy; the action takes it for as long as it reads.
    void (*executeAction)(int32_t slot);
};

void installAlarmRunner(const AlarmRunner& runner);

bool runnerStartNotification();
void runnerExecuteAction(int32_t slot);
