#pragma once
// Small time servers on loopback for the time-sync tests: an SNTP responder
// whose reply is made by the test from each request (or none: a silent
// server), and an RFC 868 responder that sends fixed bytes in pieces; and
// the fixture the time-sync tests share.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "actions/time_sync.h"
#include "program_state.h"
#include "storage/data_locations.h"
#include "storage/settings.h"
#include "test_files.h"
#include "util/text.h"

// A bound loopback socket of the given type on a free port.
inline int bindLoopback(int type, uint16_t* port) {
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    *port = ntohs(at.sin_port);
    return fd;
}

// A loopback port nobody listens on (bound for a moment, then released).
inline uint16_t deadPort(int type) {
    uint16_t port = 0;
    int fd = bindLoopback(type, &port);
    if (fd >= 0) ::close(fd);
    return port;
}

inline std::string loopbackEntry(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

// Serves on its own thread until destroyed.
class TimeResponder {
  public:
    // SNTP: reply(request) gives the datagram to send back; empty sends none.
    // With fromOtherPort the reply leaves from a second socket, as a spoofer's would.
    using Reply = std::function<std::string(const std::string& request)>;

    explicit TimeResponder(Reply reply, bool fromOtherPort = false)
        : type_(SOCK_DGRAM), fromOtherPort_(fromOtherPort), reply_(std::move(reply)) {
        fd_ = bindLoopback(type_, &port_);
        start();
    }
    // RFC 868: each accepted connection gets these pieces, then is closed.
    explicit TimeResponder(std::vector<std::string> pieces)
        : type_(SOCK_STREAM), pieces_(std::move(pieces)) {
        fd_ = bindLoopback(type_, &port_);
        if (fd_ >= 0 && ::listen(fd_, 4) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        start();
    }
    TimeResponder(const TimeResponder&) = delete;
    TimeResponder& operator=(const TimeResponder&) = delete;
    ~TimeResponder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }

    bool ok() const { return fd_ >= 0; }
    uint16_t port() const { return port_; }
    std::string entry() const { return loopbackEntry(port_); }
    int requests() const { return requests_; }

  private:
    void start() {
        if (fd_ < 0) return;
        thread_ = std::thread([this] { type_ == SOCK_DGRAM ? serveDatagrams() : serveStreams(); });
    }

    bool readable() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 20) == 1;
    }

    void serveDatagrams() {
        while (!stop_) {
            if (!readable()) continue;
            char buffer[512];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0) continue;
            ++requests_;
            std::string out = reply_ ? reply_(std::string(buffer, size_t(n))) : std::string();
            if (out.empty()) continue;
            uint16_t otherPort;
            int sender = fromOtherPort_ ? bindLoopback(SOCK_DGRAM, &otherPort) : fd_;
            ::sendto(sender, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            if (sender != fd_) ::close(sender);
        }
    }

    void serveStreams() {
        while (!stop_) {
            if (!readable()) continue;
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            ++requests_;
            for (const std::string& piece : pieces_) {
                ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::close(client);
        }
    }

    int fd_ = -1;
    int type_;
    uint16_t port_ = 0;
    bool fromOtherPort_ = false;
    Reply reply_;
    std::vector<std::string> pieces_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// A fresh program with its data directory in a scratch folder, SNTP chosen,
// no range, the log at "Log All".
class TimeSyncFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(tmp_.ok());
        copyText(tmp_.program().c_str(), dataLocations.dataDirectory);
        settings.syncProtocol = 1;
    }
    void TearDown() override { resetProgramState(); }

    void setServer(int number, const std::string& entry) {
        copyText(entry.c_str(), settings.timeServers[number - 1]);
    }
    std::string log() const { return readFileBytes(tmp_.host() + "dLog.txt").value_or(""); }

    TempDirectory tmp_{"tockwise-sync"};
};
