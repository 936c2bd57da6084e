// The time-sync client against real servers on loopback: chronyd for SNTP
// and xinetd's RFC 868 time service, started by scripts/time_peers.sh (the
// test command runs the native tests inside it). The clock setter is the
// recording fake; the fake UTC clock follows the host's, shifted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "actions/time_sync.h"
#include "fake_platform.h"
#include "fake_system_clock.h"
#include "storage/data_locations.h"
#include "storage/settings.h"
#include "test_files.h"
#include "time_responder.h"
#include "util/text.h"

namespace {

class TimeSyncPeersTest : public TimeSyncFixture {
  protected:
    void SetUp() override {
        const char* sntp = std::getenv("TOCKWISE_SNTP_PORT");
        const char* time = std::getenv("TOCKWISE_TIME_PORT");
        ASSERT_TRUE(sntp && time) << "no time servers: run the tests through "
                                     "scripts/time_peers.sh DIR ctest (scripts/test.sh does)";
        sntpEntry_ = loopbackEntry(uint16_t(std::atoi(sntp)));
        timeEntry_ = loopbackEntry(uint16_t(std::atoi(time)));

        TimeSyncFixture::SetUp();
        timeSync.timeoutMs = 1000;
        fakeSystemClock.followHost = true;
        fakeSystemClock.shift = -30 * int64_t(kTimeSecond);
        fakeSystemClock.localMinusUtc = kLocalBias;
    }

    // Seconds between the one local time set and the host's local time now.
    double setError() const {
        if (fakeSystemClock.sets.size() != 1) return std::nan("");  // fails every comparison
        TimeValue set = 0;
        civilToTime(fakeSystemClock.sets[0], &set);
        return (double(set) - double(hostUtcNow() + kLocalBias)) / double(kTimeSecond);
    }

    static constexpr int64_t kLocalBias = -5 * 3600 * int64_t(kTimeSecond);
    std::string sntpEntry_, timeEntry_;
};

TEST_F(TimeSyncPeersTest, SntpOffsetCorrectsAClockThirtySecondsSlow) {
    // The range around the true time lets the answer through.
    settings.syncRangeEnabled = 1;
    settings.syncRangeLow = hostUtcNow() - kTimeHour;
    settings.syncRangeHigh = hostUtcNow() + kTimeHour;
    setServer(1, sntpEntry_);
    syncTime();
    EXPECT_LT(std::fabs(setError()), 0.5);
    EXPECT_EQ(timeSync.rfc868Only, 0);
    EXPECT_NE(log().find("Synced Time"), std::string::npos);
}

TEST_F(TimeSyncPeersTest, TimeProtocolSetsTheServersSeconds) {
    settings.syncProtocol = 0;
    setServer(1, timeEntry_);
    syncTime();
    // Whole seconds only: the clock lands up to a second behind.
    EXPECT_LT(setError(), 0.5);
    EXPECT_GT(setError(), -2.0);
}

TEST_F(TimeSyncPeersTest, ClockWeeksOffTakesTheServerTimeAndStaysWithTheTimeProtocol) {
    fakeSystemClock.shift = -20 * int64_t(kTimeDay);
    setServer(1, sntpEntry_);
    syncTime();
    EXPECT_LT(setError(), 0.5);
    EXPECT_GT(setError(), -2.0);
    EXPECT_EQ(timeSync.rfc868Only, 1);
    // The next synchronisation asks the time service although SNTP is chosen.
    fakeSystemClock.sets.clear();
    setServer(1, timeEntry_);
    syncTime();
    EXPECT_GT(setError(), -2.0);
}

TEST_F(TimeSyncPeersTest, AnswerOutsideTheRangeIsRefused) {
    settings.syncRangeEnabled = 1;
    settings.syncRangeLow = hostUtcNow() + 30 * kTimeDay;
    settings.syncRangeHigh = hostUtcNow() + 365 * kTimeDay;
    for (uint32_t protocol : {0u, 1u}) {
        settings.syncProtocol = protocol;
        setServer(1, protocol ? sntpEntry_ : timeEntry_);
        syncTime();
        EXPECT_TRUE(fakeSystemClock.sets.empty()) << protocol;
    }
    EXPECT_NE(log().find("Error Syncing"), std::string::npos);
}

TEST_F(TimeSyncPeersTest, DeadServerIsSkippedInOrder) {
    TimeResponder notReached([](const std::string&) { return std::string(); });
    settings.preferredServer = 1;
    setServer(1, notReached.entry());
    for (uint32_t protocol : {1u, 0u}) {
        fakeSystemClock.sets.clear();
        settings.syncProtocol = protocol;
        setServer(2, loopbackEntry(deadPort(protocol ? SOCK_DGRAM : SOCK_STREAM)));
        setServer(3, protocol ? sntpEntry_ : timeEntry_);
        syncTime();
        EXPECT_GT(setError(), -2.0) << protocol;
    }
    EXPECT_EQ(notReached.requests(), 0);
}

TEST_F(TimeSyncPeersTest, SilentServerTimesOutAndTheNextAnswers) {
    TimeResponder silent([](const std::string&) { return std::string(); });
    timeSync.timeoutMs = 500;
    setServer(1, silent.entry());
    setServer(2, sntpEntry_);
    syncTime();
    EXPECT_EQ(silent.requests(), 1);
    EXPECT_LT(std::fabs(setError()), 0.5);
}

}  // namespace
