#include "schedule/wake_for_alarms.h"

#include "platform/system_clock.h"
#include "platform/wake_timer.h"
#include "schedule/wall_clock.h"
#include "storage/extra_settings.h"

namespace {

// The setting as the notification threads may read it; the UI thread owns
// extraSettings and mirrors it here at every scan.
std::atomic<bool> wakeOn{false};
bool wakeSet;

}  // namespace

void followScheduleWithWakeTimer(bool armed, TimeValue localDue) {
    wakeOn = extraSettings.wakeForAlarms;
    TimeValue utcNow = 0;
    if (!wakeOn || !armed || !civilToTime(platformUtcTime(), &utcNow)) {
        cancelWakeTimer();
        return;
    }
    // The same wall-clock moment the scheduler's own timer waits for.
    wakeSet = platformSetWakeTimer(utcNow + timeUntilWallClock(localDue));
}

void cancelWakeTimer() {
    if (wakeSet) platformCancelWakeTimer();
    wakeSet = false;
}

void keepAwakeForAlarm() {
    if (wakeOn) platformResetIdleTimer();
}

void holdAwakeWhileNotified(bool hold) {
    if (wakeOn || !hold) platformHoldSystemAwake(hold && wakeOn);
}
