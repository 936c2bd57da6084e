/*
 * Records wake timer and stay-awake requests in fakeWakeTimer and arms nothing on the machine.
 */
#include "fake_wake_timer.h"

#include <atomic>

#include "platform/wake_timer.h"

FakeWakeTimer fakeWakeTimer;

namespace {
std::atomic<int> holds{0};
thread_local bool holding;
}  // namespace

void resetFakeWakeTimer() {
    fakeWakeTimer = FakeWakeTimer{};
    holds = 0;
}

bool platformSetWakeTimer(TimeValue utcDue) {
    fakeWakeTimer.set = true;
    fakeWakeTimer.utcDue = utcDue;
    ++fakeWakeTimer.sets;
    return true;
}

void platformCancelWakeTimer() {
    // The old due time stays in utcDue, but platformWakeTimerDue reports it only while set is
    // true.
    fakeWakeTimer.set = false;
    ++fakeWakeTimer.cancels;
}

bool platformWakeTimerDue(TimeValue* utcDue) {
    if (!fakeWakeTimer.set) return false;
    *utcDue = fakeWakeTimer.utcDue;
    return true;
}

void platformHoldSystemAwake(bool hold) {
    // Per thread, as the system counts it.
    if (hold != holding) holds += hold ? 1 : -1;
    holding = hold;
    fakeWakeTimer.awakeHolds = holds;
}

void platformResetIdleTimer() { ++fakeWakeTimer.idleResets; }
