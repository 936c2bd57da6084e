#pragma once
// The clock setter for tests: it records what would have been set and never
// touches the machine's clock. The UTC clock either follows the host's real
// time (for tests against real time servers on loopback) or is fixed.
#include <cstdint>
#include <vector>

#include "util/time_value.h"

struct FakeSystemClock {
    bool followHost = false;      // UTC now = the host's real time + shift
    int64_t shift = 0;            // 100-ns units added to the host's time
    TimeValue fixedUtc = 0;       // UTC now when not following the host; 0: fake.now
    int64_t localMinusUtc = 0;    // the time-zone bias, 100-ns units
    bool setSucceeds = true;      // what platformSetLocalTime answers
    std::vector<CivilTime> sets;  // every local time the program asked to set
};

extern FakeSystemClock fakeSystemClock;

void resetFakeSystemClock();
// The host's real UTC time as a time value (for comparing with what was set).
TimeValue hostUtcNow();
