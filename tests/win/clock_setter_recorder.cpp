/*
 * Appends each requested local time to one mutex-guarded list that lasts across tests in a process
 * until cleared.
 */
#include "clock_setter_recorder.h"

#include <mutex>

#include "platform/system_clock.h"

namespace {
std::mutex lock;
std::vector<CivilTime> sets;
}  // namespace

std::vector<CivilTime> recordedClockSets() {
    std::lock_guard<std::mutex> hold(lock);
    // Copied under the lock, so later sets leave the caller's list unchanged.
    return sets;
}

void clearRecordedClockSets() {
    std::lock_guard<std::mutex> hold(lock);
    sets.clear();
}

bool platformSetLocalTime(const CivilTime& local) {
    std::lock_guard<std::mutex> hold(lock);
    sets.push_back(local);
    return true;
}
