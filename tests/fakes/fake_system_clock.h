#pragma once
// The clock setter for tests: it records what would have been set and never
// touches the machine's clock. The UTC clock either follows the host's real
// time (for tests against real time servers on loopback) or is fixed.
#include <cstdint>
#include <vector>

#include "util/time_value.h"

// From fromUtc on, local time = UTC + bias (100-ns units): one change of a
// zone's rules, such as the start or the end of daylight saving time.
struct FakeZoneChange {
    TimeValue fromUtc;
    int64_t bias;
};

struct FakeSystemClock {
    bool followHost = false;    // UTC now = the host's real time + shift
    int64_t shift = 0;          // 100-ns units added to the host's time
    TimeValue fixedUtc = 0;     // UTC now when not following the host; 0: fake.now
    int64_t localMinusUtc = 0;  // the time-zone bias in force now, 100-ns units
    // The zone's biases in time order, the first from before any moment a
    // test uses. Empty: localMinusUtc holds at every moment; otherwise
    // setFakeUtc keeps localMinusUtc the bias of the moment it sets.
    std::vector<FakeZoneChange> zoneChanges;
    bool setSucceeds = true;      // what platformSetLocalTime answers
    std::vector<CivilTime> sets;  // every local time the program asked to set
};

extern FakeSystemClock fakeSystemClock;

void resetFakeSystemClock();
// The bias the zone has at a UTC moment.
int64_t fakeZoneBias(TimeValue utc);
// The earliest UTC moment at which the local clock reads `local` or later
// (a time skipped by a change comes at the change; one shown twice, at the
// first showing).
TimeValue fakeUtcOf(TimeValue local);
// The fake clock (FakePlatform::now, local) set to a UTC moment by the zone.
void setFakeUtc(TimeValue utc);
// The UTC moment the fake clock shows.
TimeValue fakeUtcNow();

// The host's real UTC time as a time value (for comparing with what was set).
TimeValue hostUtcNow();
