/*
 * Derives UTC from the local time in fake.now and a zone bias that is either fixed or follows a
 * list of changes. setFakeUtc stores the bias along with the local time, and fakeUtcNow subtracts
 * that same bias to get the moment back.
 */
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

// Takes no lock, because setFakeUtc and platformUtcToLocal call it while holding clockLock, which
// cannot be locked twice by one thread.
int64_t fakeZoneBias(TimeValue utc) {
    const auto& changes = fakeSystemClock.zoneChanges;
    if (changes.empty()) return fakeSystemClock.localMinusUtc;
    int64_t bias = changes.front().bias;
    for (const FakeZoneChange& c : changes) {
        // A change applies from its own moment on; before the first one, the first bias is used.
        if (c.fromUtc > utc) break;
        bias = c.bias;
    }
    return bias;
}

TimeValue fakeUtcOf(TimeValue local) {
    const auto& changes = fakeSystemClock.zoneChanges;
    if (changes.empty()) return local - fakeSystemClock.localMinusUtc;
    // Each stretch between two changes shows local = UTC + its bias; the
    // first stretch that reaches `local` before it ends holds the moment.
    for (size_t i = 0; i < changes.size(); ++i) {
        const TimeValue start = i == 0 ? 0 : changes[i].fromUtc;
        TimeValue u = local - changes[i].bias;
        // Handles skipped times. With bias 0 until 01:00 UTC and one hour after, local 01:30 gives
        // 00:30 in the second stretch, which is raised to 01:00.
        if (u < start) u = start;
        if (i + 1 == changes.size() || u < changes[i + 1].fromUtc) return u;
    }
    return local - changes.back().bias;
}

void setFakeUtc(TimeValue utc) {
    std::lock_guard<std::mutex> hold(clockLock);
    const int64_t bias = fakeZoneBias(utc);
    // In an hour shown twice the local time fits two moments; the stored bias tells which one is
    // meant.
    fakeSystemClock.localMinusUtc = bias;
    setFakeTime(utc + bias);
}

TimeValue fakeUtcNow() {
    TimeValue local = 0;
    civilToTime(fake.now, &local);
    std::lock_guard<std::mutex> hold(clockLock);
    return local - fakeSystemClock.localMinusUtc;
}

TimeValue hostUtcNow() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // Microseconds times 10 gives the 100-ns units of a time value.
    return kUnixEpoch + std::chrono::duration_cast<std::chrono::microseconds>(since).count() * 10;
}

CivilTime platformUtcTime() {
    std::lock_guard<std::mutex> hold(clockLock);
    TimeValue utc;
    // The host's time wins over fixedUtc, and a fixedUtc of 0 falls through to the fake clock.
    if (fakeSystemClock.followHost) {
        utc = hostUtcNow() + fakeSystemClock.shift;
    } else if (fakeSystemClock.fixedUtc) {
        utc = fakeSystemClock.fixedUtc;
    } else {
        // Worked out here because fakeUtcNow would lock clockLock again.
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
    return timeToCivil(utc + fakeZoneBias(utc), local);
}

bool platformSetLocalTime(const CivilTime& local) {
    std::lock_guard<std::mutex> hold(clockLock);
    // Recorded even when the answer is failure; fake.now does not change.
    fakeSystemClock.sets.push_back(local);
    return fakeSystemClock.setSucceeds;
}
