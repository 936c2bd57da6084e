#pragma once
// Setting the computer's clock from a time server: the Time Protocol
// (RFC 868, TCP port 37) or SNTP (RFC 2030 / RFC 4330, UDP port 123), up to
// five configured servers tried in turn starting with the preferred one.
// Only the outcome is logged ("Synced Time" / "Error Syncing") by syncLogLevel.
//
// Tests link a recording clock setter (native: tests/fakes, Windows:
// tests/win/clock_setter_recorder.cpp), and the native socket layer reaches
// only loopback. A test that synchronises names loopback servers only.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "util/time_value.h"

// How long one connection or one receive may wait for a server. 5 s: far
// above any real round trip, short enough that five silent servers hold
// the thread well under a minute. Tests lower it.
constexpr uint32_t kDefaultSyncTimeoutMs = 5000;

// What one attempt leaves for the later ones of this run: one instance
// (timeSync) owned by this module, read by each sync thread.
struct TimeSyncState {
    // Once 1, every later attempt of this run uses RFC 868 (it never goes back).
    std::atomic<int> rfc868Only{0};
    std::atomic<uint32_t> timeoutMs{kDefaultSyncTimeoutMs};
};
extern TimeSyncState timeSync;

constexpr uint16_t kTimeProtocolPort = 37;
constexpr uint16_t kSntpPort = 123;
constexpr size_t kSntpPacketSize = 48;
// 1900-01-01 00:00, the epoch of both protocols, as a time value.
constexpr TimeValue kNtpEpoch = 94'354'848'000'000'000ULL;

// One server's answer; each thread keeps its own.
struct SyncAttempt {
    bool attemptFailed = true;
    bool sntp = false;           // answered over SNTP (else RFC 868)
    uint64_t serverSeconds = 0;  // seconds since 1900 UTC, era resolved (past 2^32 after 2036)
    uint32_t receivedTick = 0;   // tick count when the answer arrived
    int64_t offsetSum = 0;       // SNTP: (T2 - T1) + (T3 - T4), signed 32.32 seconds
};

// The thread body: tries the servers, sets the clock from the first good
// answer. A failure is shown in a tray balloon under alarmText (the "Sync
// Time" alarm's text; empty from the toolbar).
void syncTime(const char* alarmText = "");
// Runs syncTime on a new detached thread; false when no thread could be made.
bool startTimeSync(const char* alarmText = "");

// Server number 1..5 (entry server - 1 of timeServers).
SyncAttempt queryServer(int server);
// Sets the clock from an accepted answer and logs the outcome; a clock that
// could not be set is reported under alarmText.
bool applyServerTime(const SyncAttempt& attempt, const char* alarmText = "");

// --- pure pieces, for the above and the tests ---

// The i-th (0-based) server number tried: preferred + 1 + i, wrapping 5 to 1.
int serverTried(uint32_t preferredServer, int i);
// "name" or "name:port"; a plain entry gets defaultPort. False for an empty
// name or a port that is not 1..65535 in plain digits.
bool parseServerEntry(const char* entry, char* host, size_t hostSize, uint16_t* port,
                      uint16_t defaultPort);
// 32-bit seconds since 1900 to a full count (RFC 4330): a value with its top
// bit clear counts from 2036-02-07 06:28:16, the start of the next era.
uint64_t resolveEra(uint32_t seconds);
// A UTC time value as a 64-bit NTP timestamp (32.32, seconds modulo 2^32).
uint64_t ntpTimestampOf(TimeValue utc);
// RFC 868 answer: four bytes, big-endian, not zero.
bool parseTimeReply(const uint8_t* data, size_t size, uint32_t* seconds);
// The client request: leap 0, version 3, mode 3, transmit timestamp at 40.
void buildSntpRequest(uint64_t transmit, uint8_t out[kSntpPacketSize]);
// The reply is accepted only when it is a server's (mode 4) with a stratum of
// 1..15 (0 is a kiss-of-death refusal), echoes our transmit timestamp as its
// originate timestamp, and carries a transmit timestamp.
struct SntpTimes {
    uint64_t receive;   // T2
    uint64_t transmit;  // T3
};
bool parseSntpReply(const uint8_t* data, size_t size, uint64_t sentTransmit, SntpTimes* out);
// (T2 - T1) + (T3 - T4) on the 64-bit timestamps, modulo 2^64 as RFC 4330
// prescribes (right across an era change); saturates instead of overflowing.
int64_t sntpOffsetSum(uint64_t t1, uint64_t t2, uint64_t t3, uint64_t t4);
// Only the high 32-bit words of the server's time and of the bounds count.
bool inSyncRange(uint64_t serverSeconds, TimeValue low, TimeValue high);
// The absolute setting: the server's seconds plus the elapsed ticks / 1024.
TimeValue absoluteServerTime(uint64_t serverSeconds, uint32_t elapsedTicks);
// The offset setting: UTC now moved by half the offset sum.
TimeValue offsetServerTime(TimeValue utcNow, int64_t offsetSum);
// Whether the offset is too large to trust (|sum| above 1,500,000 s).
bool offsetTooLarge(int64_t offsetSum);
