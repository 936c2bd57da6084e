// The Windows file layer, and the record file engine on top of it: positional
// transfers, short reads at the end, extension and truncation, the sharing
// the database is opened with, copies and replacement.
#include "platform/file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/alarm_record.h"
#include "storage/record_file.h"

namespace {

const uint16_t kAlarmTypes[25] = {2, 2,  2,  2,  2, 2, 2, 2, 2, 2, 2, 2, 2,
                                  2, 13, 13, 12, 2, 2, 2, 2, 2, 2, 2, 2};

class WinFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
        dir_ = std::string(temp) + "tockwise-file-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount());
        ASSERT_TRUE(directoryCreate(dir_.c_str()));
    }
    void TearDown() override {
        closeFile(recordFile.file);
        for (const char* name :
             {"a.dat", "b.dat", "c.dat", "b.dat.copy-tmp", "a.dat New", "a.dat Journal"})
            fileDelete(path(name).c_str());
        RemoveDirectoryA(path("sub").c_str());
        RemoveDirectoryA(dir_.c_str());
    }
    std::string path(const char* name) const { return dir_ + "\\" + name; }
    // A small file made through the layer under test.
    void makeFile(const char* name, const char* text) {
        FileHandle f = fileCreate(path(name).c_str(), FileShare::None);
        ASSERT_NE(f, kNoFile);
        fileWrite(f, 0, text, std::strlen(text));
        fileClose(f);
    }
    std::string dir_;
};

TEST_F(WinFileTest, TransfersArePositionalAndShortAtTheEnd) {
    FileHandle f = fileCreate(path("a.dat").c_str(), FileShare::None);
    ASSERT_NE(f, kNoFile);
    EXPECT_EQ(fileWrite(f, 10, "world", 5), 5);
    EXPECT_EQ(fileWrite(f, 0, "hello", 5), 5);
    EXPECT_EQ(fileSize(f), 15);
    char buffer[32] = {};
    EXPECT_EQ(fileRead(f, 10, buffer, sizeof buffer), 5);  // short at the end
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(fileRead(f, 5, buffer, 5), 5);  // the gap reads as zeros
    EXPECT_EQ(std::memcmp(buffer, "\0\0\0\0\0", 5), 0);
    EXPECT_EQ(fileRead(f, 1000, buffer, 4), 0);
    EXPECT_TRUE(fileTruncate(f, 3));
    EXPECT_EQ(fileSize(f), 3);
    EXPECT_TRUE(fileTruncate(f, 5000));
    EXPECT_EQ(fileRead(f, 4990, buffer, 20), 10);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(fileFlush(f));
    fileClose(f);
    EXPECT_EQ(fileRead(kNoFile, 0, buffer, 1), -1);
}

TEST_F(WinFileTest, TheOpenDatabaseCanOnlyBeCopied) {
    // A new alarm database made with the engine's operations.
    ASSERT_NE(createFile(kNoFile, path("a.dat").c_str(), 25), kNoFile);
    setHeaderWord(1);
    for (uint32_t f = 1; f <= 25; ++f) setFieldType(f, kAlarmTypes[f - 1]);
    ASSERT_EQ(finishLayout(), 1);
    ASSERT_EQ(allocateRecord(), 0);
    EXPECT_EQ(fileSize(recordFile.file), 8994);
    closeFile(recordFile.file);

    ASSERT_NE(openFile(kNoFile, path("a.dat").c_str(), true), kNoFile);
    EXPECT_TRUE(layoutIsPlausible(25, kAlarmTypes));
    writeText(0, FieldAlarmText, "wake up");
    // Our handle lets others read, but a reader must in turn allow our writing:
    // plain opens are refused, a copy works.
    EXPECT_EQ(fileOpenExisting(path("a.dat").c_str(), true, FileShare::Read), kNoFile);
    EXPECT_EQ(fileOpenExisting(path("a.dat").c_str(), false, FileShare::Read), kNoFile);
    ASSERT_TRUE(fileCopy(path("a.dat").c_str(), path("b.dat").c_str(), true));
    for (int i = 0; i < 9; ++i) allocateRecord();
    EXPECT_EQ(recordFile.capacity, 20u);
    EXPECT_EQ(fileSize(recordFile.file), 8994 + 7540);
    closeFile(recordFile.file);

    FileHandle copy = fileOpenExisting(path("b.dat").c_str(), false, FileShare::Read);
    ASSERT_NE(copy, kNoFile);
    char text[8] = {};
    EXPECT_EQ(fileRead(copy, 1512, text, 8), 8);
    EXPECT_STREQ(text, "wake up");
    fileClose(copy);
}

// A sort that rewrites most of the database writes the new file beside it
// and moves it over the open database (closed for the move and opened
// again). When another program holds the database open, Windows refuses the
// move and the sort is copied in place under the journal instead; that
// program then reads the sorted records through its own handle. Either way
// nothing is left beside the database and it can be written again.
TEST_F(WinFileTest, ASortMovesItsNewFileOverTheDatabaseOrCopiesItInWhenHeldOpenElsewhere) {
    for (const bool heldElsewhere : {false, true}) {
        SCOPED_TRACE(heldElsewhere ? "held open elsewhere" : "held by the engine only");
        ASSERT_NE(createFile(kNoFile, path("a.dat").c_str(), 25), kNoFile);
        setHeaderWord(1);
        for (uint32_t f = 1; f <= 25; ++f) setFieldType(f, kAlarmTypes[f - 1]);
        ASSERT_EQ(finishLayout(), 1);
        constexpr int kAlarms = 30;
        for (int i = 0; i < kAlarms; ++i) {
            const int32_t slot = allocateRecord();
            ASSERT_EQ(slot, i);
            const std::string text = "alarm " + std::to_string(100 + kAlarms - i);
            writeText(slot, FieldAlarmText, text.c_str());
        }
        closeFile(recordFile.file);
        ASSERT_NE(openFile(kNoFile, path("a.dat").c_str(), true), kNoFile);
        HANDLE other = INVALID_HANDLE_VALUE;
        if (heldElsewhere) {
            other =
                CreateFileA(path("a.dat").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(other, INVALID_HANDLE_VALUE);
        }
        sortByField(FieldAlarmText);
        char text[32];
        for (int i = 0; i < kAlarms; ++i) {
            const std::string expected = "alarm " + std::to_string(101 + i);
            EXPECT_STREQ(readText(i, FieldAlarmText, text, sizeof text), expected.c_str()) << i;
        }
        EXPECT_FALSE(fileExists(path("a.dat New").c_str()));
        EXPECT_FALSE(fileExists(path("a.dat Journal").c_str()));
        EXPECT_EQ(writeText(0, FieldAlarmText, "written after the sort"), 13);
        if (heldElsewhere) {
            // The other handle reads the file in place: the sorted one.
            char seen[16] = {};
            const uint64_t at = recordFile.recordAreaOffset + recordFile.recordSize +
                                (fieldPlace(FieldAlarmText).offset);
            EXPECT_EQ(fileRead(reinterpret_cast<FileHandle>(other), at, seen, 9), 9);
            EXPECT_STREQ(seen, "alarm 102");
            CloseHandle(other);
        }
        closeFile(recordFile.file);
    }
}

TEST_F(WinFileTest, CopyReplaceDeleteAndDirectories) {
    ASSERT_NO_FATAL_FAILURE(makeFile("a.dat", "one"));
    EXPECT_TRUE(fileExists(path("a.dat").c_str()));
    EXPECT_FALSE(directoryExists(path("a.dat").c_str()));
    EXPECT_TRUE(fileCopy(path("a.dat").c_str(), path("b.dat").c_str(), false));
    EXPECT_FALSE(fileCopy(path("a.dat").c_str(), path("b.dat").c_str(), false));
    EXPECT_TRUE(fileCopy(path("a.dat").c_str(), path("b.dat").c_str(), true));
    EXPECT_TRUE(fileReplace(path("b.dat").c_str(), path("a.dat").c_str()));
    EXPECT_FALSE(fileExists(path("b.dat").c_str()));
    EXPECT_TRUE(fileDelete(path("a.dat").c_str()));
    EXPECT_FALSE(fileExists(path("a.dat").c_str()));
    EXPECT_EQ(fileOpenExisting(path("a.dat").c_str(), false, FileShare::Read), kNoFile);

    EXPECT_TRUE(directoryCreate(path("sub").c_str()));
    EXPECT_FALSE(directoryCreate(path("sub").c_str()));
    EXPECT_TRUE(directoryExists(path("sub").c_str()));
    EXPECT_FALSE(fileExists(path("sub").c_str()));
    EXPECT_EQ(fileOpenExisting(path("sub").c_str(), false, FileShare::Read), kNoFile);

    // openAlways keeps what is there.
    FileHandle f = fileOpenAlways(path("c.dat").c_str(), FileShare::Read);
    ASSERT_NE(f, kNoFile);
    fileWrite(f, 0, "keep", 4);
    fileClose(f);
    f = fileOpenAlways(path("c.dat").c_str(), FileShare::Read);
    EXPECT_EQ(fileSize(f), 4);
    fileClose(f);
}

TEST_F(WinFileTest, CopyOfAFileHeldOpenForWritingIsWholeAndKeepsItsTime) {
    // Held as the alarm database is: read/write, others may only read. Bigger
    // than one transfer chunk and not a multiple of it.
    const std::string from = path("a.dat");
    const std::string to = path("b.dat");
    HANDLE writer = CreateFileA(from.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    std::vector<char> data((3u << 20) + 12345);
    uint32_t seed = 12345;
    for (char& c : data) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    ASSERT_EQ(fileWrite(reinterpret_cast<FileHandle>(writer), 0, data.data(), data.size()),
              static_cast<int64_t>(data.size()));
    FILETIME stamp{};
    stamp.dwHighDateTime = 0x01D00000;  // some day in 2014
    ASSERT_TRUE(SetFileTime(writer, nullptr, nullptr, &stamp));

    ASSERT_TRUE(fileCopy(from.c_str(), to.c_str(), false));
    EXPECT_FALSE(fileExists(path("b.dat.copy-tmp").c_str()));
    CloseHandle(writer);

    FileHandle copy = fileOpenExisting(to.c_str(), false, FileShare::Read);
    ASSERT_NE(copy, kNoFile);
    std::vector<char> back(data.size() + 1);
    EXPECT_EQ(fileRead(copy, 0, back.data(), back.size()), static_cast<int64_t>(data.size()));
    back.resize(data.size());
    EXPECT_TRUE(back == data);
    FILETIME copied{};
    ASSERT_TRUE(GetFileTime(reinterpret_cast<HANDLE>(copy), nullptr, nullptr, &copied));
    EXPECT_EQ(copied.dwHighDateTime, stamp.dwHighDateTime);
    EXPECT_EQ(copied.dwLowDateTime, stamp.dwLowDateTime);
    fileClose(copy);
}

TEST_F(WinFileTest, AFailedCopyLeavesTheTargetAndNoTemporaryFile) {
    ASSERT_NO_FATAL_FAILURE(makeFile("b.dat", "old"));
    // Missing source; then a source nobody may read while it is open.
    EXPECT_FALSE(fileCopy(path("a.dat").c_str(), path("b.dat").c_str(), true));
    HANDLE locked = CreateFileA(path("a.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(fileCopy(path("a.dat").c_str(), path("b.dat").c_str(), true));
    CloseHandle(locked);
    EXPECT_FALSE(fileExists(path("b.dat.copy-tmp").c_str()));
    FileHandle f = fileOpenExisting(path("b.dat").c_str(), false, FileShare::Read);
    char text[4] = {};
    EXPECT_EQ(fileRead(f, 0, text, sizeof text), 3);
    EXPECT_STREQ(text, "old");
    fileClose(f);
}

}  // namespace
