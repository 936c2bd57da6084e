#pragma once
// Failure codes appended as decimal digits, no separators, at most 599 codes.
#include <cstddef>
#include <mutex>

enum ErrorCode : int {
    ErrorNoFreeSlot = 0,          // for a new, copied, instant or snoozed alarm or a template
    ErrorNoAlarm = 1,             // no alarm at the requested position, or none selected
    ErrorDeleteAfterSkipped = 2,  // a "Delete After" follow-up: the database stayed busy
    ErrorThreadNotStarted = 3,    // a notification, wallpaper or list sort thread did not start
};
// One instance (errorTrace) owned by this module. Codes come from the UI
// thread and the notification threads, under its lock.
struct ErrorTrace {
    char codes[600] = {};
    std::mutex lock;
};
extern ErrorTrace errorTrace;
void recordError(int code);
void clearErrorTrace();
// A copy taken under the trace's lock, so a code appended meanwhile on
// another thread is either wholly in it or not at all.
void copyErrorTrace(char* out, size_t size);
