/*
 * Tests time synchronisation in two layers. The first calls the pure calculations directly: server
 * order, entry parsing, packet formats, era and offset arithmetic, and the range check. The second
 * runs whole exchanges with responders on loopback: a test fills in server entries and settings,
 * queryServer or syncTime does the exchange, and the outcome is read from the recorded clock sets,
 * the responders' request counts and the log. UTC, ticks and random numbers come from fakes, which
 * keeps the results predictable. Recorded sets pile up, so a test that checks the clock after
 * several syncs clears them in between.
 */
#include "actions/time_sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>

#include "fake_os_actions.h"
#include "fake_platform.h"
#include "fake_system_clock.h"
#include "platform/socket.h"
#include "sntp_packets.h"
#include "storage/data_locations.h"
#include "storage/settings.h"
#include "test_files.h"
#include "time_responder.h"
#include "util/text.h"

namespace {

constexpr uint64_t kSecond32 = 1ULL << 32;  // one second as a 32.32 timestamp

// A date that cannot be converted fails the running test but does not stop it, because
// GoogleTest's ASSERT macros cannot be used in a function that returns a value.
TimeValue timeOf(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0,
                 uint16_t s = 0, uint16_t ms = 0) {
    TimeValue v = 0;
    EXPECT_TRUE(civilToTime(CivilTime{y, mo, 0, d, h, mi, s, ms}, &v));
    return v;
}

TimeValue valueOf(const CivilTime& c) {
    TimeValue v = 0;
    EXPECT_TRUE(civilToTime(c, &v));
    return v;
}

// Most significant byte first, as on the wire: 0xEB010203 becomes EB 01 02 03. The casts are
// needed because a braced list refuses narrowing conversions.
std::string big32(uint32_t v) {
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// --- the pure pieces --------------------------------------------------------

TEST(TimeSyncPieces, ServersAreTriedFromThePreferredOneWrapping) {
    auto order = [](uint32_t preferred) {
        std::string s;
        for (int i = 0; i < 5; ++i) s += char('0' + serverTried(preferred, i));
        return s;
    };
    // The setting counts from 0 while server numbers count from 1. With 4 the first try is server
    // 5 and the second is (4 + 1) % 5 + 1 = 1.
    EXPECT_EQ(order(0), "12345");
    EXPECT_EQ(order(4), "51234");
    EXPECT_EQ(order(2), "34512");
    EXPECT_EQ(order(7), "34512");  // a damaged setting still names each server once
}

TEST(TimeSyncPieces, ServerEntriesWithAndWithoutPort) {
    struct Case {
        const char* entry;
        bool ok;
        const char* host;
        uint16_t port;
    };
    // Without a colon the default port passed in, 123, applies. After a colon there must be a
    // plain decimal number from 1 to 65535, and the host before it may not be empty.
    const Case cases[] = {
        {"time.example.net", true, "time.example.net", 123},
        {"192.0.2.7", true, "192.0.2.7", 123},
        {"127.0.0.1:12345", true, "127.0.0.1", 12345},
        {"localhost:1", true, "localhost", 1},
        {"h:65535", true, "h", 65535},
        {"h:65536", false, "", 0},
        {"h:0", false, "", 0},
        {"h:", false, "", 0},
        {"h:12a", false, "", 0},
        {"h:-1", false, "", 0},
        {":123", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        char host[32] = "unchanged";
        uint16_t port = 0;
        EXPECT_EQ(parseServerEntry(c.entry, host, sizeof host, &port, 123), c.ok) << c.entry;
        // The outputs are compared only for accepted entries, so nothing here promises what host
        // and port hold after a refusal.
        if (c.ok) {
            EXPECT_STREQ(host, c.host) << c.entry;
            EXPECT_EQ(port, c.port) << c.entry;
        }
    }
    char tiny[4];
    uint16_t port;
    // Four bytes hold three letters and the terminator. "abcd" is refused as a whole, since a
    // shortened name could be that of another host.
    EXPECT_FALSE(parseServerEntry("abcd:5", tiny, sizeof tiny, &port, 37));  // never cut a name
    EXPECT_TRUE(parseServerEntry("abc:5", tiny, sizeof tiny, &port, 37));
}

TEST(TimeSyncPieces, SecondsResolveAcrossThe2036Era) {
    struct Case {
        uint32_t wire;
        TimeValue expected;
    };
    // A value with the top bit set counts from 1900; one with it clear counts from 2^32 seconds
    // later, in 2036. Together they form one unbroken window from 1968 to 2104. For example, 0x64
    // is 100 seconds past the turn: 06:28:16 plus 1 min 40 s is 06:29:56.
    const Case cases[] = {
        {0x80000000u, timeOf(1968, 1, 20, 3, 14, 8)},
        {0xEB000000u, timeOf(2024, 12, 8, 11, 22, 40)},
        {0xFFFFFFFFu, timeOf(2036, 2, 7, 6, 28, 15)},
        {0x00000000u, timeOf(2036, 2, 7, 6, 28, 16)},  // first second of era 1
        {0x00000064u, timeOf(2036, 2, 7, 6, 29, 56)},
        {0x7FFFFFFFu, timeOf(2104, 2, 26, 9, 42, 23)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(absoluteServerTime(resolveEra(c.wire), 0), c.expected) << std::hex << c.wire;
        // and back to the wire: the timestamp keeps the seconds modulo 2^32
        EXPECT_EQ(ntpTimestampOf(c.expected), uint64_t(c.wire) << 32) << std::hex << c.wire;
    }
    // The low 32 bits hold the fraction of a second, so 500 ms is half of 2^32, or 0x80000000.
    EXPECT_EQ(ntpTimestampOf(timeOf(2026, 1, 1, 0, 0, 0, 500)) & 0xFFFFFFFF, 0x80000000u);
}

TEST(TimeSyncPieces, TimeProtocolReplyIsFourBytesNotZero) {
    uint32_t seconds = 7;
    const uint8_t good[] = {0xEB, 0x01, 0x02, 0x03};
    EXPECT_TRUE(parseTimeReply(good, 4, &seconds));
    EXPECT_EQ(seconds, 0xEB010203u);
    // As a number of seconds zero would be a valid moment, the first second of the 2036 era, yet
    // as a reply it is refused.
    const uint8_t zero[] = {0, 0, 0, 0};
    EXPECT_FALSE(parseTimeReply(zero, 4, &seconds));
    EXPECT_FALSE(parseTimeReply(good, 3, &seconds));
}

TEST(TimeSyncPieces, RequestCarriesModeThreeAndTheTransmitTime) {
    uint8_t packet[kSntpPacketSize];
    // Filling the packet with junk first proves that buildSntpRequest writes the zero bytes itself
    // and does not rely on a cleared buffer.
    std::memset(packet, 0xAA, sizeof packet);
    buildSntpRequest(0x0123456789ABCDEFULL, packet);
    std::string p(reinterpret_cast<char*>(packet), sizeof packet);
    EXPECT_EQ(packet[0], 0x1B);
    EXPECT_EQ(readBig64(p, 40), 0x0123456789ABCDEFULL);
    EXPECT_EQ(p.substr(1, 39), std::string(39, '\0'));
}

TEST(TimeSyncPieces, ReplyChecks) {
    // The low bits give the timestamp a last byte of 0x34. The "originate not ours" case changes
    // that byte to 0x35, so a difference of one unit in 64 bits must already be refused.
    const uint64_t t1 = seconds32(0xEB000000) | 0x1234;
    std::string request(48, '\0');
    request.replace(40, 8, big64(t1));
    const std::string good = sntpReply(request, t1 + kSecond32, t1 + 2 * kSecond32);
    // Changes one byte of a good reply, so a refusal has a single cause. Byte 0 carries the mode
    // in its low three bits, byte 1 the stratum, and bytes 24 to 31 the originate time.
    auto with = [&](size_t at, char byte) {
        std::string r = good;
        r[at] = byte;
        return r;
    };
    struct Case {
        const char* what;
        std::string reply;
        bool ok;
    };
    const Case cases[] = {
        {"good", good, true},
        {"extension fields after the header", good + std::string(20, 'x'), true},
        {"short", good.substr(0, 47), false},
        {"client mode (our own request reflected)", with(0, 0x23), false},
        {"broadcast mode", with(0, 0x25), false},
        {"kiss of death", with(1, 0), false},
        {"stratum 16 (unsynchronised)", with(1, 16), false},
        {"stratum 15", with(1, 15), true},
        {"originate not ours", with(31, 0x35), false},
        {"no transmit time", good.substr(0, 40) + std::string(8, '\0'), false},
    };
    for (const Case& c : cases) {
        SntpTimes times{};
        EXPECT_EQ(parseSntpReply(reinterpret_cast<const uint8_t*>(c.reply.data()), c.reply.size(),
                                 t1, &times),
                  c.ok)
            << c.what;
        if (c.ok) {
            EXPECT_EQ(times.receive, t1 + kSecond32) << c.what;
            EXPECT_EQ(times.transmit, t1 + 2 * kSecond32) << c.what;
        }
    }
}

TEST(TimeSyncPieces, OffsetSumIsModularAcrossTheEraAndSaturates) {
    // Server 10 s ahead, 0.25 s each way: T2 = T1 + 10.25, T3 = T2, T4 = T1 + 0.5.
    const uint64_t t1 = seconds32(0xEB000000);
    const uint64_t quarter = kSecond32 / 4;
    // The sum is (T2 - T1) + (T3 - T4) = 10.25 + 9.75 = 20 s, twice the clock's offset. The travel
    // time cancels because it is equal both ways.
    EXPECT_EQ(sntpOffsetSum(t1, t1 + 10 * kSecond32 + quarter, t1 + 10 * kSecond32 + quarter,
                            t1 + 2 * quarter),
              int64_t(20 * kSecond32));
    // The same exchange straddling 2036: the client still in era 0, the server in era 1.
    const uint64_t late = seconds32(0xFFFFFFFB);
    // late + 10 s wraps to second 5 of the next era. Unsigned subtraction modulo 2^64 still gives
    // 10 s for each half.
    EXPECT_EQ(sntpOffsetSum(late, late + 10 * kSecond32, late + 10 * kSecond32, late),
              int64_t(20 * kSecond32));
    EXPECT_EQ(sntpOffsetSum(late + 10 * kSecond32, late, late, late + 10 * kSecond32),
              -int64_t(20 * kSecond32));
    // Both halves near the 68-year limit: no wrap into a small or opposite value.
    const uint64_t far = 0x7FFFFFFF00000000ULL;
    // Each half is 2^31 - 1 seconds, so the sum is nearly 2^32 seconds, about twice what a signed
    // 32.32 value can hold. It must stop at the limit of its own sign.
    EXPECT_EQ(sntpOffsetSum(0, far, far, 0), INT64_MAX);
    EXPECT_EQ(sntpOffsetSum(far, 0, 0, far), INT64_MIN);
    // INT64_MIN has no positive counterpart in 64 bits, so the size check must cope with it
    // without negating it.
    EXPECT_TRUE(offsetTooLarge(sntpOffsetSum(far, 0, 0, far)));
}

TEST(TimeSyncPieces, OffsetSettingMovesByHalfTheSum) {
    const TimeValue now = timeOf(2026, 12, 21, 10, 0, 0);
    EXPECT_EQ(offsetServerTime(now, int64_t(20 * kSecond32)), now + 10 * kTimeSecond);
    EXPECT_EQ(offsetServerTime(now, -int64_t(20 * kSecond32)), now - 10 * kTimeSecond);
    // A sum of 1.5 s moves the clock by 0.75 s, or 7,500,000 units of 100 ns; the fraction must
    // survive the conversion.
    EXPECT_EQ(offsetServerTime(now, int64_t(3 * kSecond32 / 2)), now + 7'500'000);  // 0.75 s
}

TEST(TimeSyncPieces, OffsetLimitIsOneAndAHalfMillionSeconds) {
    // The limit itself is still accepted, in both directions; one unit of 2^-32 s more is too
    // large. Applied to the doubled sum of sntpOffsetSum, it is reached when the clocks differ by
    // 750,000 s, a little under nine days.
    const int64_t limit = int64_t(seconds32(1'500'000));
    EXPECT_FALSE(offsetTooLarge(limit));
    EXPECT_FALSE(offsetTooLarge(-limit));
    EXPECT_TRUE(offsetTooLarge(limit + 1));
    EXPECT_TRUE(offsetTooLarge(-limit - 1));
}

TEST(TimeSyncPieces, AbsoluteSettingCountsElapsedTicksInUnitsOf1024) {
    const uint64_t seconds = resolveEra(0xEB000000);
    // Elapsed time is cut to whole units: 1023 ticks add nothing, 1024 add one second, and 3100 /
    // 1024 adds three.
    EXPECT_EQ(absoluteServerTime(seconds, 1023), absoluteServerTime(seconds, 0));
    EXPECT_EQ(absoluteServerTime(seconds, 1024), absoluteServerTime(seconds, 0) + kTimeSecond);
    EXPECT_EQ(absoluteServerTime(seconds, 3100), absoluteServerTime(seconds, 0) + 3 * kTimeSecond);
}

TEST(TimeSyncPieces, RangeComparesOnlyHighWords) {
    // One step of the high word is 2^32 units of 100 ns, about 429.5 s. This bound lies some 214.7
    // s into its step, so a time 120 s earlier shares its high word and still passes.
    const TimeValue low = makeTime(0, 0x01DC0000) + 0x80000000u;  // mid-way through a high word
    const TimeValue high = makeTime(0, 0x01DD0000);
    auto secondsOf = [](TimeValue t) { return (t - kNtpEpoch) / kTimeSecond; };
    const uint64_t justBelowLow = secondsOf(low) - 120;  // two minutes earlier, same high word
    // Guards the premise of the next check: if the two times had different high words, it would no
    // longer test the coarse comparison.
    ASSERT_EQ(timeHighPart(kNtpEpoch + justBelowLow * kTimeSecond), timeHighPart(low));
    EXPECT_TRUE(inSyncRange(justBelowLow, low, high));
    EXPECT_FALSE(inSyncRange(secondsOf(makeTime(0, 0x01DC0000)) - 1, low, high));
    EXPECT_TRUE(inSyncRange(secondsOf(high) + 400, low, high));  // within 7 min 9.5 s
    // secondsOf rounds down, so one second is added to be certain that the time lies in the next
    // high word.
    EXPECT_FALSE(inSyncRange(secondsOf(makeTime(0, 0x01DD0001)) + 1, low, high));
}

// The native build runs only tests, and tests talk to nothing but this machine.
TEST(TimeSyncNativeSockets, ReachOnlyLoopback) {
    uint32_t address = 0;
    EXPECT_FALSE(socketResolve("time.example.net", &address));
    EXPECT_TRUE(socketResolve("localhost", &address));
    EXPECT_EQ(address, 0x7F000001u);
    // A numeric address outside loopback still resolves; it is the connect calls below that refuse
    // it.
    EXPECT_TRUE(socketResolve("192.0.2.1", &address));
    EXPECT_EQ(address, 0xC0000201u);
    EXPECT_EQ(socketConnect(SocketKind::Datagram, address, 123, 100), kNoSocket);
    EXPECT_EQ(socketConnect(SocketKind::Stream, address, 37, 100), kNoSocket);
    // Connecting a datagram socket sends nothing, so this succeeds whether or not anything listens
    // on port 123.
    SocketHandle local = socketConnect(SocketKind::Datagram, 0x7F000001u, 123, 100);
    EXPECT_NE(local, kNoSocket);
    socketClose(local);
}

// --- exchanges with our own loopback responders -------------------------------

class TimeSyncTest : public TimeSyncFixture {
  protected:
    void SetUp() override {
        // The base SetUp resets the program state, so it has to run before this test's own values
        // are put in place.
        TimeSyncFixture::SetUp();
        timeSync.timeoutMs = 300;
        fakeSystemClock.fixedUtc = kNow;
        fakeSystemClock.localMinusUtc = kLocalBias;
        // Each request draws its nonce; the whole-second clock alone would be guessable.
        for (uint32_t i = 1; i <= 64; ++i) fakeOs.randomValues.push_back(i * 0x9E3779B1u);
    }

    // The local time set, as a time value; 0 when nothing (or more than once) was set.
    TimeValue setTime() const {
        return fakeSystemClock.sets.size() == 1 ? valueOf(fakeSystemClock.sets[0]) : 0;
    }

    static constexpr TimeValue kNow = 134'119'584'000'000'000ULL;  // 2026-01-04 UTC
    // Local time is one hour ahead of UTC, so a mix-up of the two would show as an error of 3600 s
    // in the expected times.
    static constexpr int64_t kLocalBias = 3600 * int64_t(kTimeSecond);
};

std::string aheadBy100(const std::string& request) { return replyAhead(request, 100); }

TEST_F(TimeSyncTest, SntpAnswerMovesTheClockByTheOffset) {
    TimeResponder server(aheadBy100);
    setServer(1, server.entry());
    syncTime();
    // The request's sub-millisecond nonce leaves at most half a millisecond of difference.
    TimeValue expected = kNow + 100 * kTimeSecond + kLocalBias;
    // The tolerance is 1 ms in units of 100 ns. Doubles of this size lie 16 units apart, so the
    // conversion cannot decide the result.
    EXPECT_NEAR(double(setTime()), double(expected), 10'000.0);
    EXPECT_EQ(timeSync.rfc868Only, 0);
    EXPECT_NE(log().find("Synced Time"), std::string::npos);
}

TEST_F(TimeSyncTest, RequestIsModeThreeWithTheClockAsTransmitTime) {
    // Written on the responder's thread: the reply reaching us orders it
    // before our read, but through a socket no race detector sees, so a lock.
    std::mutex seenLock;
    std::string heard;
    // The responder must be declared after seenLock and heard. Locals are destroyed in reverse
    // order, so its thread is joined before the variables it writes to disappear.
    TimeResponder server([&](const std::string& request) {
        std::lock_guard<std::mutex> hold(seenLock);
        heard = request;
        return aheadBy100(request);
    });
    setServer(1, server.entry());
    EXPECT_FALSE(queryServer(1).attemptFailed);
    std::string seen;
    {
        std::lock_guard<std::mutex> hold(seenLock);
        seen = heard;
    }
    ASSERT_EQ(seen.size(), 48u);
    EXPECT_EQ(uint8_t(seen[0]), 0x1B);
    // The shift keeps the 32 bits of seconds and the top 10 bits of the fraction, steps of about 1
    // ms.
    EXPECT_EQ(readBig64(seen, 40) >> 22, ntpTimestampOf(kNow) >> 22);  // below: the nonce
}

TEST_F(TimeSyncTest, HostileOrBrokenSntpRepliesNeverSetTheClock) {
    struct Case {
        const char* what;
        TimeResponder::Reply reply;
        bool fromOtherPort;
        bool accepted;
    };
    auto echoOf = [](std::string request) { return request; };
    const Case cases[] = {
        {"honest reply (the responder works)", aheadBy100, false, true},
        {"reply from another port", aheadBy100, true, false},
        {"kiss of death",
         [](const std::string& r) {
             // The last argument is the stratum, and 0 marks a kiss of death; the four letters at
             // byte 12 are its code.
             std::string k = sntpReply(r, 0, 0, 4, 0);
             k.replace(12, 4, "RATE");
             return k;
         },
         false, false},
        {"own request reflected", echoOf, false, false},
        {"short", [](const std::string& r) { return aheadBy100(r).substr(0, 40); }, false, false},
        {"guessed originate",
         [](const std::string& r) {
             std::string k = aheadBy100(r);
             // Clears only the fraction of the originate time. Its whole seconds stay right, so
             // knowing the time to the second is not enough to have a reply accepted.
             k.replace(28, 4, std::string(4, '\0'));
             return k;
         },
         false, false},
        {"stratum 16",
         [](const std::string& r) {
             uint64_t t1 = readBig64(r, 40);
             return sntpReply(r, t1, t1, 4, 16);
         },
         false, false},
        {"zero transmit time", [](const std::string& r) { return sntpReply(r, 0, 0); }, false,
         false},
    };
    for (const Case& c : cases) {
        fakeSystemClock.sets.clear();
        TimeResponder server(c.reply, c.fromOtherPort);
        ASSERT_TRUE(server.ok());
        setServer(1, server.entry());
        syncTime();
        // One request per case shows that a refusal follows a real exchange and not a query that
        // was never sent.
        EXPECT_EQ(server.requests(), 1) << c.what;
        EXPECT_EQ(fakeSystemClock.sets.size(), c.accepted ? 1u : 0u) << c.what;
    }
    EXPECT_NE(log().find("Error Syncing"), std::string::npos);
}

TEST_F(TimeSyncTest, FarOffsetSetsServerTimeAndSwitchesToTimeProtocolForGood) {
    // 20 days are 1,728,000 s, beyond the offset limit, so the clock takes the server's own time
    // instead of being moved by the offset.
    const uint64_t twentyDays = seconds32(20 * 86400);
    TimeResponder server([&](const std::string& r) {
        uint64_t t1 = readBig64(r, 40);
        // The extra half second in the transmit time must not appear in the clock, because this
        // way of setting uses whole seconds.
        return sntpReply(r, t1 + twentyDays, t1 + twentyDays + kSecond32 / 2);
    });
    setServer(1, server.entry());
    syncTime();
    // T3's whole seconds; no ticks passed on the fake clock.
    EXPECT_EQ(setTime(), kNow + 20 * kTimeDay + kLocalBias);
    EXPECT_EQ(timeSync.rfc868Only, 1);

    // Now the same SNTP setting goes over TCP to the time service.
    TimeResponder timeServer({big32(0xEB000000)});
    setServer(1, "127.0.0.1:" + std::to_string(timeServer.port()));
    // setTime returns 0 when more than one set is recorded, so the first must be cleared before
    // the second sync.
    fakeSystemClock.sets.clear();
    syncTime();
    EXPECT_EQ(timeServer.requests(), 1);
    EXPECT_EQ(setTime(), absoluteServerTime(0xEB000000, 0) + kLocalBias);
}

TEST_F(TimeSyncTest, TimeProtocolAnswersInPiecesAndAcrossTheEra) {
    settings.syncProtocol = 0;
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        bool accepted;
        uint32_t wire;
    };
    // The "in pieces" reply arrives as one byte and then three, with a pause between, so the
    // client has to keep reading until it has four. A connection closed earlier counts as a failed
    // attempt.
    const Case cases[] = {
        {"whole", {big32(0xEB000000)}, true, 0xEB000000},
        {"in pieces",
         {big32(0xEB000010).substr(0, 1), big32(0xEB000010).substr(1)},
         true,
         0xEB000010},
        {"after 2036", {big32(0x00000064)}, true, 0x00000064},
        {"zero", {big32(0)}, false, 0},
        {"cut short", {big32(0xEB000000).substr(0, 3)}, false, 0},
        {"nothing", {}, false, 0},
    };
    for (const Case& c : cases) {
        fakeSystemClock.sets.clear();
        TimeResponder server(c.pieces);
        ASSERT_TRUE(server.ok());
        setServer(1, server.entry());
        fake.ticks = 1000;
        // Asking and setting are called separately here, which lets the test move the fake ticks
        // between them.
        SyncAttempt attempt = queryServer(1);
        EXPECT_EQ(server.requests(), 1) << c.what;
        EXPECT_EQ(!attempt.attemptFailed, c.accepted) << c.what;
        if (!c.accepted) continue;
        EXPECT_FALSE(attempt.sntp);
        fake.ticks += 2048;  // two seconds of 1024 ms pass before the clock is set
        EXPECT_TRUE(applyServerTime(attempt));
        EXPECT_EQ(setTime(),
                  absoluteServerTime(resolveEra(c.wire), 0) + 2 * kTimeSecond + kLocalBias)
            << c.what;
    }
    // Confirms that the "after 2036" case really lies in that year, independently of the
    // comparison above, which uses the same conversion on both sides.
    CivilTime when{};
    ASSERT_TRUE(timeToCivil(absoluteServerTime(resolveEra(0x64), 0), &when));
    EXPECT_EQ(when.year, 2036);
}

TEST_F(TimeSyncTest, OnlyAClockBefore2004ForcesTheTimeProtocol) {
    TimeResponder timeServer({big32(0xEB000000)});
    TimeResponder sntpServer(aheadBy100);
    struct Case {
        TimeValue utc;
        bool forced;
    };
    // The boundary is exact: midnight on 1 January 2004 keeps SNTP, and one second earlier forces
    // the time protocol.
    const Case cases[] = {
        {timeOf(2011, 3, 1), false},  // after 2010: SNTP stays (the window's old upper end)
        {timeOf(2040, 6, 1), false},
        {timeOf(2004, 1, 1), false},
        {timeOf(2003, 12, 31, 23, 59, 59), true},
    };
    for (const Case& c : cases) {
        // The flag stays set once raised, so it is cleared to keep each case independent of the
        // one before.
        timeSync.rfc868Only = 0;
        fakeSystemClock.fixedUtc = c.utc;
        // One entry per protocol: the port says which protocol was used.
        setServer(1, c.forced ? timeServer.entry() : sntpServer.entry());
        SyncAttempt attempt = queryServer(1);
        EXPECT_FALSE(attempt.attemptFailed) << c.utc;
        EXPECT_EQ(attempt.sntp, !c.forced) << c.utc;
        EXPECT_EQ(timeSync.rfc868Only, c.forced ? 1 : 0) << c.utc;
    }
}

TEST_F(TimeSyncTest, DeadAndSilentServersAreSkippedInOrder) {
    TimeResponder silent([](const std::string&) { return std::string(); });
    TimeResponder untouched(aheadBy100);
    TimeResponder good(aheadBy100);
    // Counted from 0, so server 4 is tried first and the order is 4, 5, 1, 2, 3. Server 2 answers,
    // and server 3 must never be asked.
    settings.preferredServer = 3;
    setServer(4, loopbackEntry(deadPort(SOCK_DGRAM)));
    setServer(5, silent.entry());
    setServer(1, "");  // an empty entry fails without any traffic
    setServer(2, good.entry());
    setServer(3, untouched.entry());
    syncTime();
    EXPECT_EQ(silent.requests(), 1);
    EXPECT_EQ(good.requests(), 1);
    EXPECT_EQ(untouched.requests(), 0);
    EXPECT_NE(setTime(), 0u);
}

TEST_F(TimeSyncTest, RangeRejectsAnAnswerOutsideAndTheNextServerIsTried) {
    settings.syncRangeEnabled = 1;
    settings.syncRangeLow = kNow - kTimeDay;
    settings.syncRangeHigh = kNow + kTimeDay;
    // Two days make an offset sum of 345,600 s, well below the offset limit, so it is the range,
    // one day either side of now, that refuses this answer.
    const uint64_t twoDays = seconds32(2 * 86400);
    TimeResponder tooLate([&](const std::string& r) {
        uint64_t t1 = readBig64(r, 40);
        return sntpReply(r, t1 + twoDays, t1 + twoDays);
    });
    TimeResponder fine(aheadBy100);
    setServer(1, tooLate.entry());
    setServer(2, fine.entry());
    syncTime();
    EXPECT_EQ(tooLate.requests(), 1);
    EXPECT_NEAR(double(setTime()), double(kNow + 100 * kTimeSecond + kLocalBias), 10'000.0);
}

TEST_F(TimeSyncTest, OutcomeIsLoggedByLevel) {
    TimeResponder server(aheadBy100);
    struct Case {
        uint32_t level;
        bool synced, error;
    };
    // Level 0 logs both outcomes, 1 successes, 2 errors and 3 neither.
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
    for (const Case& c : cases) {
        // Each level starts without a log file, so the counts below cover its own three syncs.
        std::remove((tmp_.host() + "dLog.txt").c_str());
        settings.syncLogLevel = c.level;
        setServer(1, server.entry());
        syncTime();  // synced
        setServer(1, "");
        syncTime();  // no server answers
        fakeSystemClock.setSucceeds = false;
        setServer(1, server.entry());
        syncTime();  // the clock refuses
        fakeSystemClock.setSucceeds = true;
        auto count = [&](const std::string& what) {
            int n = 0;
            // Continuing one character after each hit counts repeated entries. log() reads the
            // file again on each call and gives an empty string when there is none, which counts
            // as 0.
            for (size_t at = log().find(what); at != std::string::npos;
                 at = log().find(what, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("Synced Time"), c.synced ? 1 : 0) << c.level;
        // Two errors are expected because two different failures come before this check: no usable
        // server, and a clock that refuses to be set.
        EXPECT_EQ(count("Error Syncing"), c.error ? 2 : 0) << c.level;
    }
}

}  // namespace
