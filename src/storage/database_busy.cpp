/*
 * Guards the database with one atomic flag, polled with sleeps until an exchange finds it clear.
 */
#include "storage/database_busy.h"

#include "platform/clock.h"

std::atomic<bool> DatabaseBusy{false};

// Not reentrant: a caller already holding the flag waits forever.
void acquireDatabase() {
    while (DatabaseBusy.exchange(true, std::memory_order_acquire)) platformSleep(100);
}

bool tryAcquireDatabase() {
    if (!DatabaseBusy.exchange(true, std::memory_order_acquire)) return true;
    // Busy: wait three seconds without looking, then one last try.
    for (int i = 0; i < 6; ++i) platformSleep(500);
    return !DatabaseBusy.exchange(true, std::memory_order_acquire);
}

// Clears the flag whoever set it, so only the holder may call.
void releaseDatabase() { DatabaseBusy.store(false, std::memory_order_release); }
