// The options sheet's "Copy" moves dataLocations.dataDirectory on the UI thread while a
// notification thread may be writing the event log.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "fake_platform.h"
#include "platform/file.h"
#include "schedule/database_switch.h"
#include "storage/data_locations.h"
#include "storage/event_log.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

size_t lineCount(const fs::path& log) {
    auto bytes = readFileBytes(log.string());
    if (!bytes) return 0;
    size_t lines = 0;
    for (char c : *bytes) lines += c == '\n';
    return lines - 2;  // the banner's two lines
}

}  // namespace

TEST(DataDirectoryHandOver, LogLinesFromAnotherThreadLandInOneOfTheTwoDirectories) {
    resetFakePlatform();
    TempDirectory tmp("tockwise-handover");
    ASSERT_TRUE(tmp.ok());
    const fs::path root = tmp.host();
    // Paths of different lengths, so that a torn read would name a third place.
    const fs::path program = root / "p";
    const fs::path appData = root / "a-much-longer-folder-for-the-application-data-of-the-user";
    fs::create_directories(program);
    fs::create_directories(appData);
    fake.programPath = programPath(program / "Tockwise.exe");
    fake.appDataFolder = programPath(appData);
    settings = Settings{};
    locateDirectories(true);
    const std::string perUser = dataLocations.dataDirectory;
    const std::string programDir = programPath(program) + "\\";
    ASSERT_TRUE(createDatabaseAt((perUser + "sTokAlm.dat").c_str()));

    constexpr int kMaxLines = 1000;  // about 60 bytes each, below the 100000 of a rotation
    std::atomic<bool> moving{true};
    std::atomic<int> torn{0};
    int written = 0;
    std::thread logger([&] {
        while (moving.load()) {
            // Mostly reading, so that the reads overlap the moves' writes.
            for (int i = 0; i < 200; ++i) {
                char seen[kPathSize];
                copyDataDirectory(seen, sizeof seen);
                if (seen != perUser && seen != programDir) ++torn;
            }
            // Few enough lines that neither log reaches its rotation size,
            // however many moves a slow machine lets the loop see.
            if (written < kMaxLines) {
                writeLogLine("tick");
                ++written;
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        settings.dataDirectoryMode = i % 2 == 0 ? DataInProgramDirectory : DataInUserFolder;
        moveDatabaseToDataDirectory();  // every question answered with the first button
    }
    moving = false;
    logger.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(written, 0);
    const fs::path perUserLog = hostPath(perUser) + "dLog.txt";
    EXPECT_EQ(lineCount(perUserLog) + lineCount(program / "dLog.txt"),
              static_cast<size_t>(written));
    EXPECT_EQ(std::string(dataLocations.dataDirectory), perUser);  // the last move went back
    EXPECT_NE(recordFile.file, kNoFile);
    closeFile(recordFile.file);
}
