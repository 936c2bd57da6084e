/*
 * Drives writeLogLine against a temporary directory and compares the resulting files byte for
 * byte. Each test depends on SetUp having pointed dataLocations at that directory, and on the fake
 * clock, whose fixed time makes the stamp predictable. A new file starts with the banner, each
 * entry is a 47-character stamp plus the message and CRLF, and a log that has grown too large is
 * copied to the old log before a new one begins.
 */
#include "storage/event_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "fake_platform.h"
#include "program_state.h"
#include "storage/data_locations.h"
#include "test_files.h"
#include "util/text.h"
#include "util/version.h"

namespace {

const std::string kBanner = "Tockwise v" TOCKWISE_VERSION " Log\r\n \r\n";

// Brings s to exactly width characters, cutting a longer one and filling a shorter one with
// blanks, as the log does with its date column.
std::string padded(const std::string& s, size_t width) {
    return s.size() >= width ? s.substr(0, width) : s + std::string(width - s.size(), ' ');
}

class EventLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(tmp_.ok());
        // The logger gets the directory by its program path, while log() and oldLog() reach the
        // same files by the host path.
        copyText(tmp_.program().c_str(), dataLocations.dataDirectory);
    }

    std::string log() const { return tmp_.host() + "dLog.txt"; }
    std::string oldLog() const { return tmp_.host() + "dLogOld.txt"; }

    TempDirectory tmp_{"tockwise-log"};
};

// The stamp for the fake's default clock: 2026-12-20 09:05:03, a Sunday.
const std::string kDefaultStamp = "09 05 03 " + padded("Sunday, 20 December 2026", 35) + " : ";

TEST_F(EventLogTest, FirstCallWritesBannerThenLineAndLaterCallsAppend) {
    writeLogLine("Wallpaper Change");
    EXPECT_EQ(readFileBytes(log()), kBanner + kDefaultStamp + "Wallpaper Change\r\n");

    fake.now.minute = 6;
    writeLogLine("Synced Time");
    EXPECT_EQ(readFileBytes(log()), kBanner + kDefaultStamp + "Wallpaper Change\r\n" + "09 06 03 " +
                                        padded("Sunday, 20 December 2026", 35) +
                                        " : Synced Time\r\n");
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
        // Each case needs a new file, because the line is found by skipping exactly one banner.
        std::filesystem::remove(log());
        fake.longDateOverride = c.longDate;
        writeLogLine("msg");
        std::string line = readFileBytes(log()).value_or("").substr(kBanner.size());
        // The stamp is 9 characters of time, 35 of date and 3 of separator, 47 in all; "msg" and
        // CRLF add 3 and 2.
        ASSERT_EQ(line.size(), 47u + 3u + 2u);
        EXPECT_EQ(line.substr(0, 9), "09 05 03 ");
        EXPECT_EQ(line.substr(9, 35), c.expectedDateColumn);
        EXPECT_EQ(line.substr(44, 3), " : ");
        EXPECT_EQ(line.substr(47), "msg\r\n");
    }
}

TEST_F(EventLogTest, RotatesOnlyAbove100000Bytes) {
    // The size that counts is the one before the append: at exactly 100000 bytes the line still
    // goes in, and the file ends at 100052.
    const std::string exactly(100000, 'a');
    writeFileBytes(log(), exactly);
    writeLogLine("one");
    EXPECT_FALSE(std::filesystem::exists(oldLog()));
    EXPECT_EQ(readFileBytes(log()), exactly + kDefaultStamp + "one\r\n");

    const std::string above = std::string(100000, 'b') + "c";
    writeFileBytes(log(), above);
    // An earlier old log is replaced by the copy, not added to.
    writeFileBytes(oldLog(), "the previous old log");
    writeLogLine("two");
    EXPECT_EQ(readFileBytes(oldLog()), above);
    EXPECT_EQ(readFileBytes(log()), kBanner + kDefaultStamp + "two\r\n");
}

TEST_F(EventLogTest, FailedRotationCopyKeepsTheEntries) {
    const std::string above(100001, 'b');
    writeFileBytes(log(), above);
    // A directory in the way of the old log makes the copy fail.
    ASSERT_EQ(mkdir(oldLog().c_str(), 0755), 0);
    writeLogLine("kept");
    EXPECT_EQ(readFileBytes(log()), above + kDefaultStamp + "kept\r\n");
}

TEST_F(EventLogTest, MissingDirectoryLosesTheLineQuietly) {
    copyText("\\nonexistent-tockwise-dir\\", dataLocations.dataDirectory);
    writeLogLine("lost");
    // The logger must not create the directory it was given.
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-tockwise-dir"));
}

TEST_F(EventLogTest, TwoThreadsLoseAndInterleaveNothing) {
    constexpr int kLines = 1000;
    auto writer = [](char who) {
        char message[16];
        for (int i = 0; i < kLines; ++i) {
            // The four-digit number keeps each message at 6 characters, so a torn or merged line
            // shows up as a wrong length.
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
    // The old log is read first because it holds the earlier lines; the counters in next then
    // carry on into the current log without a gap.
    for (const std::string& file : {oldLog(), log()}) {
        std::string all = readFileBytes(file).value_or("");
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
