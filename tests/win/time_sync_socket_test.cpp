// The Winsock half of the time-sync client under Wine, against small
// responders in this process on loopback, and one whole synchronisation
// through the Windows time conversions. This program links the recording
// clock setter (clock_setter_recorder.cpp), never SetLocalTime.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "actions/time_sync.h"
#include "clock_setter_recorder.h"
#include "core/commands.h"
#include "program_state.h"
#include "sntp_packets.h"
#include "storage/data_locations.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"

namespace {

// Runs the time-sync client against responders on loopback and checks what it makes of their
// answers. Each responder binds a port the system picks and serves it on its own thread; the test
// writes that address into the settings and calls the client, directly or through the menu
// command. The outcome is read from the returned attempt, the request count, the log file or the
// recorded clock sets. A responder must outlive the client call that uses it, and Winsock must be
// started before a socket is made, which both the fixture and the responder do for themselves.
SOCKET bindLoopback(int type, uint16_t* port) {
    SOCKET s = socket(AF_INET, type, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof at;
    // The port in the zeroed address is 0, so bind takes a free one; only after that can
    // getsockname tell which.
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        if (s != INVALID_SOCKET) closesocket(s);
        return INVALID_SOCKET;
    }
    *port = ntohs(at.sin_port);
    return s;
}

// A UDP responder (reply made from each request; empty: silent) or a TCP
// one (fixed pieces, then close), served on its own thread.
class Responder {
  public:
    using Reply = std::function<std::string(const std::string&)>;
    // The thread starts in the constructor's body, when the members it reads are already
    // initialised.
    explicit Responder(Reply reply, bool fromOtherPort = false)
        : stream_(false), fromOtherPort_(fromOtherPort), reply_(std::move(reply)) {
        start(SOCK_DGRAM);
    }
    explicit Responder(std::vector<std::string> pieces)
        : stream_(true), pieces_(std::move(pieces)) {
        start(SOCK_STREAM);
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    // The order matters: the thread must have ended before the socket it uses is closed. It sees
    // the flag within about 20 ms, when its wait in readable() runs out.
    ~Responder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        WSACleanup();
    }
    bool ok() const { return socket_ != INVALID_SOCKET; }
    std::string entry() const { return "127.0.0.1:" + std::to_string(port_); }
    // Counts datagrams received or connections accepted, including those that get no answer.
    int requests() const { return requests_; }

  private:
    void start(int type) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = bindLoopback(type, &port_);
        if (socket_ != INVALID_SOCKET && stream_ && listen(socket_, 4) != 0) {
            closesocket(socket_);
            socket_ = INVALID_SOCKET;
        }
        // Without a socket no thread is started; ok() is then false and the destructor has nothing
        // to join.
        if (socket_ != INVALID_SOCKET) thread_ = std::thread([this] { serve(); });
    }
    // Waits at most 20,000 microseconds, so serve() gets back to the stop flag even when no client
    // comes. select changes the set, hence it is filled anew on each call.
    bool readable() {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket_, &set);
        timeval wait{0, 20000};
        return select(0, &set, nullptr, nullptr, &wait) == 1;
    }
    void serve() {
        while (!stop_) {
            if (!readable()) continue;
            if (stream_) {
                SOCKET client = accept(socket_, nullptr, nullptr);
                if (client == INVALID_SOCKET) continue;
                ++requests_;
                for (const std::string& piece : pieces_) {
                    send(client, piece.data(), int(piece.size()), 0);
                    // The pause makes it likely that the client receives the pieces separately and
                    // has to join them.
                    Sleep(5);
                }
                closesocket(client);
                continue;
            }
            char buffer[512];
            sockaddr_in from{};
            int length = sizeof from;
            int n = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                             &length);
            if (n < 0) continue;
            // Counted before the reply is made, so a client that has its answer also finds its
            // request counted.
            ++requests_;
            std::string out = reply_(std::string(buffer, size_t(n)));
            if (out.empty()) continue;
            uint16_t other;
            // A second socket bound to its own port gives the reply a source address the client
            // never asked. It serves for one reply and is closed below.
            SOCKET sender = fromOtherPort_ ? bindLoopback(SOCK_DGRAM, &other) : socket_;
            sendto(sender, out.data(), int(out.size()), 0, reinterpret_cast<sockaddr*>(&from),
                   length);
            if (sender != socket_) closesocket(sender);
        }
    }

    bool stream_;
    bool fromOtherPort_ = false;
    Reply reply_;
    std::vector<std::string> pieces_;
    SOCKET socket_ = INVALID_SOCKET;
    uint16_t port_ = 0;
    // Written by the test's thread and read by the serving one; requests_ goes the other way. Both
    // are atomic for that reason.
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

std::string aheadBy100(const std::string& request) { return replyAhead(request, 100); }

// The values are given by position, with the day of the week before the day of the month, as in
// SYSTEMTIME.
CivilTime toCivil(const SYSTEMTIME& s) {
    return CivilTime{s.wYear, s.wMonth,  s.wDayOfWeek, s.wDay,
                     s.wHour, s.wMinute, s.wSecond,    s.wMilliseconds};
}

class TimeSyncSocketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        settings.syncProtocol = 1;
        timeSync.rfc868Only = 0;
        // Each unanswered query costs this long, so 300 ms keeps the silent cases short. TearDown
        // puts the default back for later tests.
        timeSync.timeoutMs = 300;
    }
    void TearDown() override {
        timeSync.rfc868Only = 0;
        timeSync.timeoutMs = kDefaultSyncTimeoutMs;
        WSACleanup();
    }
    // Fills the first entry, the one queryServer(1) asks.
    void setServer(const std::string& entry) { copyText(entry.c_str(), settings.timeServers[0]); }
};

TEST_F(TimeSyncSocketTest, SntpExchange) {
    std::string seen;
    Responder server([&](const std::string& request) {
        // Runs on the responder's thread. The test reads the copy only after the reply has come
        // back, so the two do not overlap.
        seen = request;
        return aheadBy100(request);
    });
    ASSERT_TRUE(server.ok());
    setServer(server.entry());
    SyncAttempt attempt = queryServer(1);
    ASSERT_FALSE(attempt.attemptFailed);
    EXPECT_TRUE(attempt.sntp);
    ASSERT_EQ(seen.size(), kSntpPacketSize);
    // 0x1B is 00 011 011 in bits: no leap warning, version 3, mode 3 (client).
    EXPECT_EQ(uint8_t(seen[0]), 0x1B);
    // Twice the 100 s lead, less the loopback round trip.
    EXPECT_NEAR(double(attempt.offsetSum) / 4294967296.0, 200.0, 0.5);
    // The client's transmit time starts at byte 40, with whole seconds in its upper 32 bits. The
    // server's answer must be those seconds plus 100, added in 32 bits and so wrapping as the
    // protocol's field does.
    EXPECT_EQ(attempt.serverSeconds, resolveEra(uint32_t(readBig64(seen, 40) >> 32) + 100));
}

TEST_F(TimeSyncSocketTest, SpoofedRefusedAndSilentServersFail) {
    struct Case {
        const char* what;
        Responder::Reply reply;
        bool fromOtherPort;
    };
    const Case cases[] = {
        {"reply from another port", aheadBy100, true},
        {"kiss of death", [](const std::string& r) { return replyAhead(r, 100, 0); }, false},
        {"silent", [](const std::string&) { return std::string(); }, false},
    };
    for (const Case& c : cases) {
        Responder server(c.reply, c.fromOtherPort);
        ASSERT_TRUE(server.ok());
        setServer(server.entry());
        EXPECT_TRUE(queryServer(1).attemptFailed) << c.what;
        // One request proves that the server was reached, so the failure comes from its answer or
        // silence, and that the client did not ask again.
        EXPECT_EQ(server.requests(), 1) << c.what;
    }
}

TEST_F(TimeSyncSocketTest, TimeProtocolOverTcp) {
    settings.syncProtocol = 0;
    // Built from single characters because the second byte is zero, which would end a string made
    // from a plain literal.
    const std::string seconds = {'\xEB', '\x00', '\x01', '\x02'};
    // Two bytes in each piece: the client must gather all four, high byte first, to get
    // 0xEB000102.
    Responder server(std::vector<std::string>{seconds.substr(0, 2), seconds.substr(2)});
    ASSERT_TRUE(server.ok());
    setServer(server.entry());
    SyncAttempt attempt = queryServer(1);
    ASSERT_FALSE(attempt.attemptFailed);
    EXPECT_FALSE(attempt.sntp);
    EXPECT_EQ(attempt.serverSeconds, 0xEB000102u);
}

TEST_F(TimeSyncSocketTest, ClosedPortsFail) {
    for (int protocol : {0, 1}) {
        settings.syncProtocol = uint32_t(protocol);
        uint16_t port = 0;
        // Binding and closing again yields a port number that was free a moment ago, of the kind
        // the protocol in turn will use.
        SOCKET s = bindLoopback(protocol ? SOCK_DGRAM : SOCK_STREAM, &port);
        ASSERT_NE(s, INVALID_SOCKET);
        closesocket(s);  // nobody listens there now
        setServer("127.0.0.1:" + std::to_string(port));
        EXPECT_TRUE(queryServer(1).attemptFailed) << protocol;
    }
}

TEST_F(TimeSyncSocketTest, SynchroniseCommandRunsTheClientOnItsOwnThread) {
    // Five entries naming a silent socket of ours: all fail, and the outcome is logged.
    Responder silent([](const std::string&) { return std::string(); });
    ASSERT_TRUE(silent.ok());
    TempDirectory tmp("tockwise-sync-command");
    ASSERT_TRUE(tmp.ok());
    copyText(tmp.program().c_str(), dataLocations.dataDirectory);
    for (auto& entry : settings.timeServers) copyText(silent.entry().c_str(), entry);
    settings.syncLogLevel = 0;

    onCommand(nullptr, MAKEWPARAM(CommandSyncClock, 0), 0);
    // The command returns at once; the thread logs its outcome when all five have failed.
    std::string log;
    // Waits up to 200 x 50 ms = 10 s, well above the five timeouts of 300 ms each. Until the log
    // exists the read yields an empty string and the loop goes on.
    for (int i = 0; i < 200 && log.find("Error Syncing") == std::string::npos; ++i) {
        Sleep(50);
        log = readFileBytes(tmp.host() + "dLog.txt").value_or("");
    }
    EXPECT_NE(log.find("Error Syncing"), std::string::npos);
    // Five entries, one request each; the count is final because the outcome is logged after the
    // last failure.
    EXPECT_EQ(silent.requests(), 5);
}

TEST_F(TimeSyncSocketTest, SynchronisationSetsTheLocalTimeFromTheOffset) {
    Responder server(aheadBy100);
    ASSERT_TRUE(server.ok());
    TempDirectory tmp("tockwise-sync-set");  // the log line goes there
    ASSERT_TRUE(tmp.ok());
    copyText(tmp.program().c_str(), dataLocations.dataDirectory);
    setServer(server.entry());
    // Emptied first, so that the single set expected below can only come from this syncTime call.
    clearRecordedClockSets();
    SYSTEMTIME before;
    GetLocalTime(&before);
    syncTime();
    std::vector<CivilTime> sets = recordedClockSets();
    ASSERT_EQ(sets.size(), 1u);
    TimeValue set = 0, now = 0;
    ASSERT_TRUE(civilToTime(sets[0], &set));
    ASSERT_TRUE(civilToTime(toCivil(before), &now));
    // The clock moves by 100 s, half of the 200 s sum that SntpExchange sees. Both values are
    // local times, so no time zone enters, and each is made a double before subtracting because
    // the difference may be negative.
    EXPECT_NEAR((double(set) - double(now)) / double(kTimeSecond), 100.0, 1.0);
}

}  // namespace
