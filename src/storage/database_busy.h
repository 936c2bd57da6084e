#pragma once
// DatabaseBusy: the one flag that serialises work on the alarm database
// between the UI thread and the worker threads.
#include <atomic>

extern std::atomic<bool> DatabaseBusy;

// Polls every 100 ms until the flag is clear, then takes it.
void acquireDatabase();
// When busy: six sleeps of 500 ms, then takes the flag if clear. True when taken.
bool tryAcquireDatabase();
void releaseDatabase();
