/*
 * Turns each shutdown request into a line of text, kept in call order in one list that the whole
 * process shares. A mutex guards it, so requests may come from any thread, and tests read a copy.
 * Lines stay until cleared.
 */
#include "power_recorder.h"

#include <mutex>

#include "platform/power.h"

namespace {
std::mutex lock;
std::vector<std::string> calls;

void record(std::string line) {
    std::lock_guard<std::mutex> hold(lock);
    calls.push_back(std::move(line));
}
}  // namespace

std::vector<std::string> recordedPowerCalls() {
    std::lock_guard<std::mutex> hold(lock);
    return calls;
}

void clearRecordedPowerCalls() {
    std::lock_guard<std::mutex> hold(lock);
    calls.clear();
}

void platformEnableShutdownPrivilege() { record("EnablePrivilege"); }

void platformCloseMeLast() { record("CloseMeLast"); }

void platformExitWindows(uint32_t flags) { record("ExitWindows " + std::to_string(flags)); }

bool platformRemoteShutdown(const char* computer, const char* message, uint32_t seconds,
                            bool forceClose, bool restart) {
    // The flags print as 1 or 0: "RemoteShutdown PC | Bye | 30 | force 1 | restart 0".
    record("RemoteShutdown " + std::string(computer) + " | " + message + " | " +
           std::to_string(seconds) + " | force " + std::to_string(forceClose) + " | restart " +
           std::to_string(restart));
    return true;
}
