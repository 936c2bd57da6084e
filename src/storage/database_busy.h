#pragma once
// DatabaseBusy: the one flag that serialises work on the alarm database
// between the UI thread and the worker threads. Whoever takes it gives it
// back; DatabaseHold makes that the shape of the code.
#include <atomic>

extern std::atomic<bool> DatabaseBusy;

// Polls every 100 ms until the flag is clear, then takes it.
void acquireDatabase();
// When busy: six sleeps of 500 ms, then takes the flag if clear. True when taken.
bool tryAcquireDatabase();
void releaseDatabase();

// One holder's claim on DatabaseBusy, given back when it goes out of scope
// (or earlier by release). handOver passes the claim to another thread,
// which then gives the flag back itself (the notification dialog does).
class DatabaseHold {
  public:
    // Takes the flag only if it is clear at this moment; never waits.
    static DatabaseHold takeNow() {
        return DatabaseHold(!DatabaseBusy.exchange(true, std::memory_order_acquire));
    }
    // tryAcquireDatabase: up to 3 s of waiting.
    static DatabaseHold takeWithin3s() { return DatabaseHold(tryAcquireDatabase()); }

    DatabaseHold(DatabaseHold&& other) noexcept : held_(other.held_) { other.held_ = false; }
    DatabaseHold(const DatabaseHold&) = delete;
    DatabaseHold& operator=(const DatabaseHold&) = delete;
    DatabaseHold& operator=(DatabaseHold&&) = delete;
    ~DatabaseHold() { release(); }

    explicit operator bool() const { return held_; }
    void release() {
        if (held_) releaseDatabase();
        held_ = false;
    }
    void handOver() { held_ = false; }

  private:
    explicit DatabaseHold(bool held) : held_(held) {}
    bool held_;
};
