#include "storage/event_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "fake_platform.h"
#include "storage/data_locations.h"
#include "util/text.h"

namespace {

const std::string kBanner = "Tockwise v1.27 Log\r\n \r\n";

std::string readAll(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& hostPath, const std::string& bytes) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string padded(const std::string& s, size_t width) {
    return s.size() >= width ? s.substr(0, width) : s + std::string(width - s.size(), ' ');
}

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFakePlatform();
        char pattern[] = "/tmp/tockwise-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        host_ = pattern;
        std::string windowsPath = host_ + "/";
        for (char& c : windowsPath)
            if (c == '/') c = '\\';
        copyText(windowsPath.c_str(), dataDirectory);
    }
    void TearDown() override { std::filesystem::remove_all(host_); }

    std::string log() const { return host_ + "/dLog.txt"; }
    std::string oldLog() const { return host_ + "/dLogOld.txt"; }

    std::string host_;
};

// The stamp for the fake's default clock: 2026-12-20 09:05:03, a Sunday.
const std::string kDefaultStamp = "09 05 03 " + padded("Sunday, 20 December 2026", 35) + " : ";

TEST_F(EventLogTest, FirstCallWritesBannerThenLineAndLaterCallsAppend) {
    writeLogLine("Wallpaper Change");
    EXPECT_EQ(readAll(log()), kBanner + kDefaultStamp + "Wallpaper Change\r\n");

    fake.now.minute = 6;
    writeLogLine("Synced Time");
    EXPECT_EQ(readAll(log()), kBanner + kDefaultStamp + "Wallpaper Change\r\n" + "09 06 03 " +
                                  padded("Sunday, 20 December 2026", 35) + " : Synced Time\r\n");
}

TEST_F(EventLogTest, StampColumnsAreFixed) {
    struct Case {
        std::string longDate;
        std::string expectedDateColumn;
    };
    const std::string forty = "Wednesday, the 30th of September in 2026";  // 40 characters
    const Case cases[] = {
        {"", padded("Sunday, 20 December 2026", 35)},
        {forty, forty.substr(0, 35)},
        {std::string(35, 'x'), std::string(35, 'x')},
        {"d", padded("d", 35)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longDate);
        std::filesystem::remove(log());
        fake.longDateOverride = c.longDate;
        writeLogLine("msg");
        std::string line = readAll(log()).substr(kBanner.size());
        ASSERT_EQ(line.size(), 47u + 3u + 2u);
        EXPECT_EQ(line.substr(0, 9), "09 05 03 ");
        EXPECT_EQ(line.substr(9, 35), c.expectedDateColumn);
        EXPECT_EQ(line.substr(44, 3), " : ");
        EXPECT_EQ(line.substr(47), "msg\r\n");
    }
}

TEST_F(EventLogTest, RotatesOnlyAbove100000Bytes) {
    const std::string exactly(100000, 'a');
    writeAll(log(), exactly);
    writeLogLine("one");
    EXPECT_FALSE(std::filesystem::exists(oldLog()));
    EXPECT_EQ(readAll(log()), exactly + kDefaultStamp + "one\r\n");

    const std::string above = std::string(100000, 'b') + "c";
    writeAll(log(), above);
    writeAll(oldLog(), "the previous old log");
    writeLogLine("two");
    EXPECT_EQ(readAll(oldLog()), above);
    EXPECT_EQ(readAll(log()), kBanner + kDefaultStamp + "two\r\n");
}

TEST_F(EventLogTest, FailedRotationCopyKeepsTheEntries) {
    const std::string above(100001, 'b');
    writeAll(log(), above);
    // A directory in the way of the old log makes the copy fail.
    ASSERT_EQ(mkdir(oldLog().c_str(), 0755), 0);
    writeLogLine("kept");
    EXPECT_EQ(readAll(log()), above + kDefaultStamp + "kept\r\n");
}

TEST_F(EventLogTest, MissingDirectoryLosesTheLineQuietly) {
    copyText("\\nonexistent-tockwise-dir\\", dataDirectory);
    writeLogLine("lost");
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-tockwise-dir"));
}

TEST_F(EventLogTest, TwoThreadsLoseAndInterleaveNothing) {
    constexpr int kLines = 1000;
    auto writer = [](char who) {
        char message[16];
        for (int i = 0; i < kLines; ++i) {
            std::snprintf(message, sizeof message, "%c %04d", who, i);
            writeLogLine(message);
        }
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();

    // 2000 lines pass 100000 bytes, so the log has rotated once on the way.
    int next[2] = {0, 0};
    int lines = 0;
    for (const std::string& file : {oldLog(), log()}) {
        std::string all = readAll(file);
        ASSERT_EQ(all.compare(0, kBanner.size(), kBanner), 0) << file;
        size_t pos = kBanner.size();
        while (pos < all.size()) {
            size_t end = all.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos);
            std::string line = all.substr(pos, end - pos);
            ASSERT_EQ(line.size(), 47u + 6u) << line;
            ASSERT_EQ(line.substr(0, 47), kDefaultStamp);
            char who = line[47];
            ASSERT_TRUE(who == 'A' || who == 'B') << line;
            // Each thread's lines appear whole and in its own order.
            ASSERT_EQ(std::stoi(line.substr(49)), next[who - 'A']++) << line;
            pos = end + 2;
            ++lines;
        }
    }
    EXPECT_EQ(lines, 2 * kLines);
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

}  // namespace
