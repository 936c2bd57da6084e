/*
 * Asks time servers for the current time over SNTP or RFC 868 and sets the computer's clock from
 * the first acceptable answer. startTimeSync puts syncTime on a detached thread; that walks the
 * five servers with queryServer, which resolves, connects, exchanges and range-checks, and passes
 * the first good SyncAttempt to applyServerTime. Settings are read as copies made under
 * settingsLock, while timeSync is shared by the sync threads: once its rfc868Only is 1, later
 * queries use RFC 868. An SNTP answer normally moves the clock by an offset; an RFC 868 answer
 * sets it outright.
 */
#include "actions/time_sync.h"

#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "actions/action_failure.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/socket.h"
#include "platform/system_clock.h"
#include "storage/alarm_record.h"
#include "storage/event_log.h"
#include "storage/settings.h"

TimeSyncState timeSync;

namespace {

constexpr uint64_t kEraSeconds = 1ULL << 32;
// Compared with the offset sum, which is twice the offset, so the clock itself may be off by up to
// 750,000 s, about 8.7 days.
constexpr int64_t kOffsetLimit = 1'500'000LL << 32;  // 32.32 seconds
constexpr uint16_t kFirstYearTrusted = 2004;         // an earlier clock was never set: no offsets
constexpr size_t kHostSize = 32;
// Below a millisecond the clock says nothing; those fraction bits carry a
// random nonce, so a reply must have seen our request to echo it.
constexpr uint64_t kNonceMask = (1ULL << 22) - 1;

// Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more shifted by
// 24 would run into the sign bit.
uint32_t readBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint64_t readBig64(const uint8_t* p) { return (uint64_t(readBig32(p)) << 32) | readBig32(p + 4); }
void writeBig64(uint8_t* p, uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

uint64_t nonce() {
    uint32_t bits = 0;
    if (!platformRandomBytes(&bits, sizeof bits)) {
        // No system source: the tick count and a counter still differ per request.
        static std::atomic<uint32_t> counter{0};
        // Neighbouring counter values differ by 128 after the shift, so two requests within one
        // tick still get different bits inside the 22 that are kept.
        bits = platformTickCount() + (++counter << 7);
    }
    return bits & kNonceMask;
}

bool utcNow(TimeValue* out) { return civilToTime(platformUtcTime(), out); }

// The time-sync page's fields as one copy: the options sheet may store the
// page while this thread works.
struct SyncSettings {
    char timeServers[5][sizeof settings.timeServers[0]];
    uint32_t syncProtocol, syncRangeEnabled, preferredServer, syncLogLevel;
    uint64_t syncRangeLow, syncRangeHigh;
};
SyncSettings syncSettings() {
    std::lock_guard<std::recursive_mutex> hold(settingsLock);
    SyncSettings s;
    std::memcpy(s.timeServers, settings.timeServers, sizeof s.timeServers);
    s.syncProtocol = settings.syncProtocol;
    s.syncRangeEnabled = settings.syncRangeEnabled;
    s.preferredServer = settings.preferredServer;
    s.syncLogLevel = settings.syncLogLevel;
    s.syncRangeLow = settings.syncRangeLow;
    s.syncRangeHigh = settings.syncRangeHigh;
    return s;
}

void logOutcome(bool synced) {
    // The level is read when the outcome is known, so a change made on the options page during the
    // sync already counts.
    uint32_t level = syncSettings().syncLogLevel;
    if (synced && (level == LogAll || level == LogSyncs)) writeLogLine("Synced Time");
    if (!synced && (level == LogAll || level == LogErrors)) writeLogLine("Error Syncing");
}

// The four bytes of an RFC 868 answer, which may arrive in pieces.
bool receiveTime(SocketHandle s, uint32_t* seconds) {
    uint8_t reply[4];
    size_t have = 0;
    while (have < sizeof reply) {
        int n = socketReceive(s, reply + have, sizeof reply - have, nullptr, nullptr);
        // Zero (the server closed early) ends the loop just as an error does; otherwise a short
        // answer would loop forever.
        if (n <= 0) return false;
        have += static_cast<size_t>(n);
    }
    return parseTimeReply(reply, have, seconds);
}

bool exchangeSntp(SocketHandle s, uint32_t address, uint16_t port, TimeValue sentUtc,
                  SyncAttempt* attempt) {
    // The nonce replaces the lowest 22 fraction bits, which shifts T1 by less than a millisecond.
    // The same t1 must go into the request, the echo check and the offset sum.
    uint64_t t1 = (ntpTimestampOf(sentUtc) & ~kNonceMask) | nonce();
    uint8_t request[kSntpPacketSize];
    buildSntpRequest(t1, request);
    if (socketSend(s, request, sizeof request) != int(sizeof request)) return false;

    // Room for extension fields: a datagram longer than the buffer is an error on Windows.
    uint8_t reply[512];
    uint32_t fromAddress = 0;
    uint16_t fromPort = 0;
    int n = socketReceive(s, reply, sizeof reply, &fromAddress, &fromPort);
    // An empty datagram (0) passes here and is refused by parseSntpReply's size check; a negative
    // n must not reach the cast to size_t.
    if (n < 0) return false;
    // Tick and T4 are taken before the reply is examined, so that parsing time does not count as
    // travel time.
    attempt->receivedTick = platformTickCount();
    TimeValue receivedUtc;
    if (!utcNow(&receivedUtc)) return false;
    if (fromAddress != address || fromPort != port) return false;

    SntpTimes times;
    if (!parseSntpReply(reply, static_cast<size_t>(n), t1, &times)) return false;
    // The upper 32 bits are whole seconds. They serve the range check, and applyServerTime when
    // the offset proves too large.
    attempt->serverSeconds = resolveEra(static_cast<uint32_t>(times.transmit >> 32));
    attempt->offsetSum =
        sntpOffsetSum(t1, times.receive, times.transmit, ntpTimestampOf(receivedUtc));
    return true;
}

}  // namespace

int serverTried(uint32_t preferredServer, int i) {
    // Reducing the preference first keeps the addition from overflowing. A preference of 3 gives
    // the servers 4, 5, 1, 2, 3.
    return static_cast<int>((preferredServer % 5 + static_cast<uint32_t>(i)) % 5) + 1;
}

bool parseServerEntry(const char* entry, char* host, size_t hostSize, uint16_t* port,
                      uint16_t defaultPort) {
    // The last colon separates the port. The host is written only on success, but port may already
    // hold the default when false is returned.
    const char* colon = std::strrchr(entry, ':');
    size_t nameLength = colon ? size_t(colon - entry) : std::strlen(entry);
    if (nameLength == 0 || nameLength >= hostSize) return false;
    *port = defaultPort;
    if (colon) {
        uint32_t value = 0;
        const char* p = colon + 1;
        if (!*p) return false;
        for (; *p; ++p) {
            if (*p < '0' || *p > '9') return false;
            value = value * 10 + uint32_t(*p - '0');
            // Checked after each digit, so value never exceeds 65535 before the next
            // multiplication and cannot wrap round to a valid port.
            if (value > 65535) return false;
        }
        if (value == 0) return false;
        *port = static_cast<uint16_t>(value);
    }
    std::memcpy(host, entry, nameLength);
    host[nameLength] = 0;
    return true;
}

uint64_t resolveEra(uint32_t seconds) {
    // For example, 100 becomes 4,294,967,396, which is 100 s into the era that starts in 2036.
    return (seconds & 0x80000000u) ? seconds : seconds + kEraSeconds;
}

uint64_t ntpTimestampOf(TimeValue utc) {
    TimeValue since = utc - kNtpEpoch;
    uint64_t seconds = since / kTimeSecond;
    // The remainder is below one second, so shifting it by 32 still fits 64 bits. Half a second
    // gives 0x80000000. A time before kNtpEpoch would wrap in the subtraction above.
    uint64_t fraction = ((since % kTimeSecond) << 32) / kTimeSecond;
    return (seconds << 32) | fraction;
}

bool parseTimeReply(const uint8_t* data, size_t size, uint32_t* seconds) {
    if (size != 4) return false;
    uint32_t value = readBig32(data);
    // Zero would otherwise pass through resolveEra as a date in 2036.
    if (value == 0) return false;
    *seconds = value;
    return true;
}

void buildSntpRequest(uint64_t transmit, uint8_t out[kSntpPacketSize]) {
    std::memset(out, 0, kSntpPacketSize);
    // Leap 0, version 3 and mode 3 packed into one byte: (3 << 3) | 3 = 0x1B.
    out[0] = 0x1B;
    writeBig64(out + 40, transmit);
}

bool parseSntpReply(const uint8_t* data, size_t size, uint64_t sentTransmit, SntpTimes* out) {
    // Longer replies are accepted and their extra bytes ignored. On any refusal out stays
    // untouched.
    if (size < kSntpPacketSize) return false;
    int mode = data[0] & 7;
    int stratum = data[1];
    if (mode != 4 || stratum < 1 || stratum > 15) return false;
    if (readBig64(data + 24) != sentTransmit) return false;
    uint64_t transmit = readBig64(data + 40);
    if (transmit == 0) return false;
    out->receive = readBig64(data + 32);
    out->transmit = transmit;
    return true;
}

int64_t sntpOffsetSum(uint64_t t1, uint64_t t2, uint64_t t3, uint64_t t4) {
    // Example in seconds: T1 = 10, T2 = 13, T3 = 13, T4 = 12 give 3 + 1 = 4, so the server is 2 s
    // ahead and the 1 s trips cancel out.
    int64_t there = static_cast<int64_t>(t2 - t1);
    int64_t back = static_cast<int64_t>(t3 - t4);
    int64_t sum;
    // Only two terms of the same sign can overflow, so the sign of one picks the end. Either end
    // then fails offsetTooLarge.
    if (__builtin_add_overflow(there, back, &sum)) sum = there < 0 ? INT64_MIN : INT64_MAX;
    return sum;
}

bool inSyncRange(uint64_t serverSeconds, TimeValue low, TimeValue high) {
    // One step of the high word is 2^32 units of 100 ns, about 429.5 s, so the inclusive bounds
    // are only that precise.
    uint32_t server = timeHighPart(kNtpEpoch + serverSeconds * kTimeSecond);
    return server >= timeHighPart(low) && server <= timeHighPart(high);
}

TimeValue absoluteServerTime(uint64_t serverSeconds, uint32_t elapsedTicks) {
    // The shift drops the remainder: 3000 ticks add 2 s.
    return kNtpEpoch + (serverSeconds + (elapsedTicks >> 10)) * kTimeSecond;
}

TimeValue offsetServerTime(TimeValue utcNow, int64_t offsetSum) {
    // Half the sum, from 32.32 seconds to 100-ns units.
    __int128 theta = static_cast<__int128>(offsetSum) * static_cast<int64_t>(kTimeSecond);
    // 2^33 removes the 32 fraction bits and halves the sum: a sum of 4 s becomes 20,000,000 units,
    // or 2 s. The product needs 128 bits because the sum alone may fill 64.
    theta /= static_cast<__int128>(1) << 33;
    return utcNow + static_cast<TimeValue>(static_cast<int64_t>(theta));
}

bool offsetTooLarge(int64_t offsetSum) {
    return offsetSum > kOffsetLimit || offsetSum < -kOffsetLimit;
}

// The attempt starts out as failed, so each early return reports failure. Only the end of the
// function can clear the flag.
SyncAttempt queryServer(int server) {
    SyncAttempt attempt;
    const CivilTime sent = platformUtcTime();  // T1
    TimeValue sentUtc;
    if (server < 1 || server > 5 || !civilToTime(sent, &sentUtc)) return attempt;
    // Must come before the protocol is chosen below, so that this very attempt already uses RFC
    // 868.
    if (sent.year < kFirstYearTrusted) timeSync.rfc868Only = 1;

    // The options page may store new entries meanwhile: one copy of them all.
    const SyncSettings config = syncSettings();
    char entry[sizeof config.timeServers[0]];
    std::memcpy(entry, config.timeServers[server - 1], sizeof entry);
    // Ends the text even if the stored entry fills its whole field.
    entry[sizeof entry - 1] = 0;

    // From here to socketsStop there is no return, which keeps the two calls paired.
    if (!socketsStart()) return attempt;
    attempt.sntp = config.syncProtocol == ProtocolSntp && timeSync.rfc868Only == 0;
    bool ok = false;
    char host[kHostSize];
    uint16_t port;
    uint32_t address;
    if (parseServerEntry(entry, host, sizeof host, &port,
                         attempt.sntp ? kSntpPort : kTimeProtocolPort) &&
        socketResolve(host, &address)) {
        SocketHandle s = socketConnect(attempt.sntp ? SocketKind::Datagram : SocketKind::Stream,
                                       address, port, timeSync.timeoutMs);
        if (s != kNoSocket) {
            if (attempt.sntp) {
                ok = exchangeSntp(s, address, port, sentUtc, &attempt);
            } else {
                uint32_t seconds;
                ok = receiveTime(s, &seconds);
                if (ok) {
                    attempt.receivedTick = platformTickCount();
                    attempt.serverSeconds = resolveEra(seconds);
                }
            }
            socketClose(s);
        }
    }
    socketsStop();

    // Applies to both protocols, and only after a good exchange, since serverSeconds is 0
    // otherwise.
    if (ok && config.syncRangeEnabled == 1)
        ok = inSyncRange(attempt.serverSeconds, config.syncRangeLow, config.syncRangeHigh);
    attempt.attemptFailed = !ok;
    return attempt;
}

bool applyServerTime(const SyncAttempt& attempt, const char* alarmText) {
    bool absolute = !attempt.sntp;
    // The SNTP answer is not wasted: its whole seconds are set directly, and later attempts switch
    // to RFC 868.
    if (attempt.sntp && offsetTooLarge(attempt.offsetSum)) {
        timeSync.rfc868Only = 1;
        absolute = true;
    }
    TimeValue utc = 0;
    bool ok;
    if (absolute) {
        // Unsigned subtraction gives the right elapsed time even if the tick count wrapped in
        // between.
        utc = absoluteServerTime(attempt.serverSeconds, platformTickCount() - attempt.receivedTick);
        ok = true;
    } else {
        ok = utcNow(&utc);
        utc = offsetServerTime(utc, attempt.offsetSum);
    }
    CivilTime local{};
    // The chain stops at the first failure, so the clock is not touched with a time that could not
    // be read or converted.
    ok = ok && platformUtcToLocal(utc, &local) && platformSetLocalTime(local);
    if (!ok) reportActionFailure(alarmText, ActionSyncTime, ActionFailure::ClockNotSet, nullptr);
    logOutcome(ok);
    return ok;
}

void syncTime(const char* alarmText) {
    // Read once, so a change of preference cannot make the loop repeat or skip a server.
    const uint32_t preferred = syncSettings().preferredServer;
    for (int i = 0; i < 5; ++i) {
        SyncAttempt attempt = queryServer(serverTried(preferred, i));
        if (!attempt.attemptFailed) {
            // A good answer ends the search even if the clock could not be set; applyServerTime
            // has then reported it.
            applyServerTime(attempt, alarmText);
            return;
        }
    }
    reportActionFailure(alarmText, ActionSyncTime, ActionFailure::NoTimeServer, nullptr);
    logOutcome(false);
}

bool startTimeSync(const char* alarmText) {
    try {
        // The thread keeps its own copy of the name.
        std::thread([name = std::string(alarmText ? alarmText : "")] {
            syncTime(name.c_str());
        }).detach();
        return true;
    } catch (const std::system_error&) {
        // std::thread throws this when the system cannot start a thread; syncTime has not run
        // then, and nothing is logged here.
        return false;
    }
}
