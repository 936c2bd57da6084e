#include "fake_system_clock.h"

#include <chrono>
#include <mutex>

#include "fake_platform.h"
#include "platform/system_clock.h"

FakeSystemClock fakeSystemClock;

namespace {
// Sync threads call in from their own threads.
std::mutex clockLock;
constexpr TimeValue kUnixEpoch = 116'444'736'000'000'000ULL;  // 1970-01-01 as a FILETIME
}  // namespace

void resetFakeSystemClock() {
    std::lock_guard<std::mutex> hold(clockLock);
    fakeSystemClock = FakeSystemClock{};
}

TimeValue hostUtcNow() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpoch + std::chrono::duration_cast<std::chrono::microseconds>(since).count() * 10;
}

CivilTime platformUtcTime() {
    std::lock_guard<std::mutex> hold(clockLock);
    TimeValue utc;
    if (fakeSystemClock.followHost) {
        utc = hostUtcNow() + fakeSystemClock.shift;
    } else if (fakeSystemClock.fixedUtc) {
        utc = fakeSystemClock.fixedUtc;
    } else {
        utc = 0;
        civilToTime(fake.now, &utc);
        utc -= fakeSystemClock.localMinusUtc;
    }
    CivilTime civil{};
    timeToCivil(utc, &civil);
    return civil;
}

bool platformUtcToLocal(TimeValue utc, CivilTime* local) {
    std::lock_guard<std::mutex> hold(clockLock);
    return timeToCivil(utc + fakeSystemClock.localMinusUtc, local);
}

bool platformSetLocalTime(const CivilTime& local) {
    std::lock_guard<std::mutex> hold(clockLock);
    fakeSystemClock.sets.push_back(local);
    return fakeSystemClock.setSucceeds;
}
