#pragma once
// The test double of platform/wake_timer.h: what the program asked of the
// wake timer and of the system's sleep.
#include <cstdint>

#include "util/time_value.h"

struct FakeWakeTimer {
    bool set = false;
    TimeValue utcDue = 0;
    int sets = 0;
    int cancels = 0;
    int awakeHolds = 0;  // holds taken and not given back, over all threads
    int idleResets = 0;
};

extern FakeWakeTimer fakeWakeTimer;
void resetFakeWakeTimer();
