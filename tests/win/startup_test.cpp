// End-to-end runs of the real Tockwise.exe: single instance, first start and
// the files it leaves, the quiet switch, the "/b=" database, recovery of a
// missing database from its backup, a read-only database, a "/b=" file that
// is not a database, an unreadable database kept aside, a failed settings
// save at the end, the end through the session end, and a
// repeating alarm handed over on time, once each, across a clock change, a
// resume from sleep and the window closed to the tray.
//
// The program keeps its data in the per-user folder of this Wine prefix,
// "%APPDATA%\Brellin\Tockwise\"; every test starts with that folder removed.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "data_files.h"
#include "platform/clock.h"
#include "program_files.h"
#include "storage/alarm_record.h"
#include "storage/settings.h"
#include "test_files.h"
#include "util/time_value.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr const char* kTitle = TOCKWISE_TITLE;

// Name, size and last write time of every file in a folder.
std::string folderListing(const std::string& folder) {
    std::string listing;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return listing;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        listing += std::string(found.cFileName) + " " + std::to_string(found.nFileSizeLow) + " " +
                   std::to_string(found.ftLastWriteTime.dwLowDateTime) + ":" +
                   std::to_string(found.ftLastWriteTime.dwHighDateTime) + "\n";
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return listing;
}

// -1 when the file does not exist.
long long fileSizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<char> readFile(const std::string& path) {
    std::vector<char> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD got = 0;
    if (size && !ReadFile(file, bytes.data(), size, &got, nullptr)) got = 0;
    bytes.resize(got);
    CloseHandle(file);
    return bytes;
}

bool isRunning(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

// The program's message box once it is shown with its controls.
HWND waitForMessageBox(const PROCESS_INFORMATION& run) {
    HWND box = waitForWindow({run.dwProcessId, "#32770", kTitle});
    if (!box) return nullptr;
    // The window exists before its controls: wait until the dialog is shown.
    waitFor([&] { return IsWindowVisible(box) && GetDlgItem(box, 1); });
    return IsWindowVisible(box) ? box : nullptr;
}

void continueBox(HWND box) {
    HWND continueButton = GetDlgItem(box, 1);
    ASSERT_NE(continueButton, nullptr);
    SendMessageTimeoutA(continueButton, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, nullptr);
}

// Replaces the file with these bytes.
void writeWholeFile(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

class ProgramRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(findWindows({0, "AlarmBox"}).size(), 0u) << "a Tockwise window is already open";
        removeFolder(dataFolder());
        ASSERT_EQ(GetFileAttributesA(dataFolder().c_str()), INVALID_FILE_ATTRIBUTES);
    }

    void TearDown() override {
        for (PROCESS_INFORMATION& run : runs_) {
            if (isRunning(run.hProcess)) {
                TerminateProcess(run.hProcess, 1);
                WaitForSingleObject(run.hProcess, kWaitMs);
            }
            CloseHandle(run.hThread);
            CloseHandle(run.hProcess);
        }
        removeFolder(dataFolder());
    }

    // Starts Tockwise.exe with the given arguments; the returned process is
    // ended by TearDown if the test leaves it running.
    PROCESS_INFORMATION start(const std::string& arguments = "") {
        std::string exe = exeWindowsPath();
        std::string commandLine = "\"" + exe + "\"";
        if (!arguments.empty()) commandLine += " " + arguments;
        std::vector<char> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back('\0');
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION run{};
        if (!CreateProcessA(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &run)) {
            ADD_FAILURE() << "CreateProcessA failed for " << exe << ": " << GetLastError();
            return run;
        }
        runs_.push_back(run);
        return run;
    }

    // The main window of a run once its message loop is idle.
    HWND mainWindowOf(const PROCESS_INFORMATION& run) {
        HWND window = waitForWindow({run.dwProcessId, "AlarmBox"});
        if (window) WaitForInputIdle(run.hProcess, kWaitMs);
        return window;
    }

    // The end of the session: the program agrees, saves and exits.
    void endThroughSessionEnd(const PROCESS_INFORMATION& run, HWND window) {
        DWORD_PTR answer = 0;
        ASSERT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, kWaitMs,
                                        &answer));
        EXPECT_NE(answer, 0u) << "the program must let the session end";
        ASSERT_EQ(WaitForSingleObject(run.hProcess, kWaitMs), WAIT_OBJECT_0)
            << "the program did not end after WM_QUERYENDSESSION";
        DWORD code = 99;
        GetExitCodeProcess(run.hProcess, &code);
        EXPECT_EQ(code, 0u);
    }

    // A run whose start shows one message box: its lines from 850 on are
    // checked, it is answered, start-up goes on and the session ends.
    void runThroughMessage(const std::string& arguments, const std::vector<std::string>& lines) {
        PROCESS_INFORMATION run = start(arguments);
        HWND box = waitForMessageBox(run);
        ASSERT_NE(box, nullptr) << "no message box appeared";
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(itemText(box, 850 + static_cast<int>(i)), lines[i]);
        continueBox(box);
        HWND window = mainWindowOf(run);
        ASSERT_NE(window, nullptr) << "start-up did not go on after the message";
        endThroughSessionEnd(run, window);
    }

    // A complete first run, so that settings and database exist.
    void firstRun() {
        PROCESS_INFORMATION run = start();
        HWND window = mainWindowOf(run);
        ASSERT_NE(window, nullptr);
        endThroughSessionEnd(run, window);
    }

    std::vector<PROCESS_INFORMATION> runs_;
};

// The version block and the manifest come from the project version, as the
// captions do.
TEST(ProgramFile, VersionBlockAndManifestCarryTheProjectVersion) {
    const std::string exe = exeWindowsPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), TOCKWISE_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), TOCKWISE_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), TOCKWISE_VERSION_PATCH);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), TOCKWISE_VERSION_BUILD);
    const std::pair<const char*, const char*> values[] = {
        {"FileDescription", TOCKWISE_TITLE},
        {"FileVersion", TOCKWISE_VERSION_FULL},
        {"ProductName", TOCKWISE_TITLE},
        {"ProductVersion", TOCKWISE_VERSION},
    };
    for (auto [name, expected] : values) {
        char* text = nullptr;
        const std::string key = std::string("\\StringFileInfo\\040904b0\\") + name;
        ASSERT_TRUE(
            VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length))
            << name;
        EXPECT_STREQ(text, expected) << name;
    }

    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, found))),
                               SizeofResource(module, found));
    FreeLibrary(module);
    EXPECT_NE(manifest.find(std::string("version=\"") + TOCKWISE_VERSION_FULL + "\""),
              std::string::npos);
    EXPECT_NE(manifest.find(std::string("<description>") + TOCKWISE_TITLE + "</description>"),
              std::string::npos);
}

TEST_F(ProgramRun, FirstStartCreatesDatabaseAndEndSavesSettings) {
    PROCESS_INFORMATION run = start();
    HWND window = mainWindowOf(run);
    ASSERT_NE(window, nullptr) << "no \"AlarmBox\" window appeared";

    EXPECT_EQ(windowText(window), kTitle);
    EXPECT_TRUE(IsWindowVisible(window)) << "a first run shows the window";
    EXPECT_EQ(fileSizeOf(dataFolder() + "sTokAlm.dat"), 8994);
    EXPECT_EQ(fileSizeOf(dataFolder() + "dTokAlm.dat"), -1) << "settings are written at the end";

    endThroughSessionEnd(run, window);
    std::vector<char> saved = readFile(dataFolder() + "dTokAlm.dat");
    ASSERT_EQ(saved.size(), 2008u);
    EXPECT_EQ(std::string(saved.data(), 8), "TOCK1270");
}

// The database a start creates is held as an opened one is, with read
// sharing: the "Copy to this file at shutdown" copy at the end can read it.
TEST_F(ProgramRun, FirstRunInCopyToModeLeavesACopyOfTheNewDatabase) {
    TempDirectory elsewhere("tockwise-copy-to");
    ASSERT_TRUE(elsewhere.ok());
    const std::string copy = elsewhere.program() + "Copy of alarms.dat";
    Settings record{};
    record.databaseLocationMode = LocationCopyToAtShutdown;
    setField(record.alarmDatabasePath, copy);
    ASSERT_TRUE(makeSettingsFile(hostPath(dataFolder() + "dTokAlm.dat"), record));

    PROCESS_INFORMATION run = start();
    HWND window = mainWindowOf(run);
    ASSERT_NE(window, nullptr);
    const std::string database = dataFolder() + "sTokAlm.dat";
    EXPECT_EQ(fileSizeOf(database), 8994) << "no database was created";
    EXPECT_EQ(fileSizeOf(copy), -1) << "copied before the end";
    endThroughSessionEnd(run, window);

    const std::vector<char> created = readFile(database);
    ASSERT_EQ(created.size(), 8994u);
    EXPECT_EQ(readFile(copy), created) << "the copy at exit is missing or differs";
}

// The same for the backup timer of a run that created its database: both
// " Bak" copies appear when timer 16 fires (sent here, not waited for).
TEST_F(ProgramRun, BackupTimerOfARunThatCreatedItsDatabaseCopiesBothFiles) {
    Settings record{};
    record.backupOnStartup = 1;
    const std::string settingsPath = dataFolder() + "dTokAlm.dat";
    ASSERT_TRUE(makeSettingsFile(hostPath(settingsPath), record));
    const std::string database = dataFolder() + "sTokAlm.dat";

    PROCESS_INFORMATION run = start();
    HWND window = mainWindowOf(run);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(fileSizeOf(database), 8994) << "no database was created";
    ASSERT_EQ(fileSizeOf(database + " Bak"), -1);
    const std::vector<char> settingsBytes = readFile(settingsPath);
    SendMessageTimeoutA(window, WM_TIMER, 16, 0, SMTO_ABORTIFHUNG, kWaitMs, nullptr);

    ASSERT_EQ(settingsBytes.size(), 2008u);
    EXPECT_EQ(fileSizeOf(database + " Bak"), 8994) << "no copy of the database";
    EXPECT_EQ(readFile(database + " Bak"), readFile(database));
    EXPECT_EQ(readFile(settingsPath + " Bak"), settingsBytes) << "no copy of the settings";
    endThroughSessionEnd(run, window);
}

TEST_F(ProgramRun, SecondStartEndsAtOnceAndLeavesTheFirstAlone) {
    PROCESS_INFORMATION first = start();
    HWND window = mainWindowOf(first);
    ASSERT_NE(window, nullptr);
    const std::string filesBefore = folderListing(dataFolder());
    ASSERT_NE(filesBefore, "");

    PROCESS_INFORMATION second = start();
    ASSERT_EQ(WaitForSingleObject(second.hProcess, kWaitMs), WAIT_OBJECT_0)
        << "the second copy kept running";
    DWORD code = 99;
    GetExitCodeProcess(second.hProcess, &code);
    EXPECT_EQ(code, 0u);

    const std::vector<HWND> windows = findWindows({0, "AlarmBox"});
    EXPECT_EQ(windows, std::vector<HWND>{window});
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(isRunning(first.hProcess));
    EXPECT_EQ(findWindows({second.dwProcessId, "#32770"}).size(), 0u)
        << "the second copy showed a box";
    EXPECT_EQ(folderListing(dataFolder()), filesBefore) << "the second copy touched the data files";

    endThroughSessionEnd(first, window);
}

TEST_F(ProgramRun, QuietSwitchHidesTheWindowExceptOnTheFirstRun) {
    struct Case {
        bool settingsExist;
        const char* arguments;
        bool visible;
    };
    const Case cases[] = {
        {false, "/q", true},  // first run: shown whatever the switches
        {true, "/q", false},
        {true, "/Q", false},
        {true, "", true},  // no placement saved yet: shown plainly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settingsExist ? "later run, " : "first run, ") + "arguments \"" +
                     c.arguments + "\"");
        removeFolder(dataFolder());
        if (c.settingsExist) firstRun();
        PROCESS_INFORMATION run = start(c.arguments);
        HWND window = mainWindowOf(run);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(IsWindowVisible(window) != FALSE, c.visible);
        endThroughSessionEnd(run, window);
    }
}

TEST_F(ProgramRun, ClosingHidesToTheTrayAndTheNextStartRestoresThePlacement) {
    firstRun();
    PROCESS_INFORMATION run = start();
    HWND window = mainWindowOf(run);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(IsWindowVisible(window));
    ASSERT_TRUE(MoveWindow(window, 140, 120, 600, 450, TRUE));

    SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(isRunning(run.hProcess)) << "closing must not end the program";
    endThroughSessionEnd(run, window);

    PROCESS_INFORMATION next = start();
    HWND restored = mainWindowOf(next);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(IsWindowVisible(restored));
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    ASSERT_TRUE(GetWindowPlacement(restored, &placement));
    EXPECT_EQ(placement.rcNormalPosition.left, 140);
    EXPECT_EQ(placement.rcNormalPosition.top, 120);
    EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 600);
    EXPECT_EQ(placement.rcNormalPosition.bottom - placement.rcNormalPosition.top, 450);
    endThroughSessionEnd(next, restored);
}

TEST_F(ProgramRun, QuotedDatabaseSwitchKeepsTheSpaceInThePath) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof(temp), temp);
    const std::string folder = std::string(temp) + "Tockwise e2e\\";
    removeFolder(folder);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string database = folder + "My Alarms.dat";

    PROCESS_INFORMATION run = start("\"/b=" + database + "\"");
    HWND window = mainWindowOf(run);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(fileSizeOf(database), 8994) << "the database named by /b= was not created";
    EXPECT_EQ(fileSizeOf(dataFolder() + "sTokAlm.dat"), -1);
    endThroughSessionEnd(run, window);
    removeFolder(folder);
}

TEST_F(ProgramRun, MissingDatabaseIsRestoredFromItsBackupWithAMessage) {
    firstRun();
    const std::string database = dataFolder() + "sTokAlm.dat";
    ASSERT_TRUE(MoveFileA(database.c_str(), (database + " Bak").c_str()));

    PROCESS_INFORMATION run = start();
    HWND box = waitForMessageBox(run);
    ASSERT_NE(box, nullptr) << "no message box appeared";
    EXPECT_EQ(itemText(box, 850), "AlarmFile is corrupted.");
    EXPECT_EQ(itemText(box, 852), "Backup found and restored.");
    EXPECT_EQ(fileSizeOf(database), 8994) << "the backup was not copied into place";
    continueBox(box);

    HWND window = mainWindowOf(run);
    ASSERT_NE(window, nullptr) << "start-up did not go on after the message";
    EXPECT_FALSE(IsWindow(box));
    endThroughSessionEnd(run, window);
}

// A database with the read-only attribute is opened as it is, never set
// aside for an empty one, and the user is told.
TEST_F(ProgramRun, ReadOnlyDatabaseIsUsedReadOnlyWithAMessage) {
    firstRun();
    const std::string database = dataFolder() + "sTokAlm.dat";
    const std::vector<char> before = readFile(database);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(SetFileAttributesA(database.c_str(), FILE_ATTRIBUTE_READONLY));
    // Cleared whatever happens, or the folder could not be removed.
    struct Writable {
        std::string path;
        ~Writable() { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL); }
    } writableAgain{database};

    runThroughMessage("", {"The alarm file is read-only:", database});

    EXPECT_EQ(readFile(database), before);
    EXPECT_EQ(fileSizeOf(database + " Unreadable"), -1) << "a readable database was set aside";
}

// "/b=" naming a file that is not an alarm database: the file stays as it
// is, the user is told, and the usual database is used.
TEST_F(ProgramRun, ExplicitFileThatIsNotADatabaseIsLeftAloneAndReported) {
    firstRun();
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof(temp), temp);
    const std::string notes = std::string(temp) + "Tockwise notes.txt";
    const std::string text = "shopping list, not alarms";
    writeWholeFile(notes, text);

    runThroughMessage("\"/b=" + notes + "\"", {"Not an alarm file, left as it is:", notes,
                                               "Tockwise uses its usual alarm file."});

    EXPECT_EQ(std::string(readFile(notes).data(), readFile(notes).size()), text);
    EXPECT_EQ(fileSizeOf(notes + " Unreadable"), -1);
    EXPECT_EQ(fileSizeOf(dataFolder() + "sTokAlm.dat"), 8994);
    DeleteFileA(notes.c_str());
}

// A database that cannot be read is kept aside, and the message names where.
TEST_F(ProgramRun, UnreadableDatabaseIsKeptAndTheMessageNamesTheKeptFile) {
    firstRun();
    const std::string database = dataFolder() + "sTokAlm.dat";
    writeWholeFile(database, "garbage");

    runThroughMessage("", {"AlarmFile is corrupted.", "Kept as: " + database + " Unreadable",
                           "A new, empty alarm file was started."});
    EXPECT_EQ(fileSizeOf(database + " Unreadable"), 7);
    EXPECT_EQ(fileSizeOf(database), 8994);
}

// The settings save at the end fails (its new file cannot be made): the user
// is told before the program ends, and the old file stays.
TEST_F(ProgramRun, FailedSettingsSaveAtTheEndIsReported) {
    firstRun();
    const std::string settingsFile = dataFolder() + "dTokAlm.dat";
    const std::vector<char> before = readFile(settingsFile);
    ASSERT_EQ(before.size(), 2008u);
    ASSERT_TRUE(CreateDirectoryA((settingsFile + ".new").c_str(), nullptr));
    // Removed whatever happens, or the data folder could not be.
    struct Folder {
        std::string path;
        ~Folder() { RemoveDirectoryA(path.c_str()); }
    } inTheWay{settingsFile + ".new"};

    PROCESS_INFORMATION run = start();
    HWND window = mainWindowOf(run);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_QUERYENDSESSION, 0, 0);
    HWND box = waitForMessageBox(run);
    ASSERT_NE(box, nullptr) << "the failed save was not reported";
    EXPECT_EQ(itemText(box, 850), "The settings could not be saved in:");
    EXPECT_EQ(itemText(box, 851), settingsFile);
    continueBox(box);
    EXPECT_EQ(WaitForSingleObject(run.hProcess, kWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(readFile(settingsFile), before);
}

// The seconds of the day of every log line with this text ("HH mm ss" first).
std::vector<int> loggedSeconds(const std::string& path, const std::string& text) {
    std::vector<int> seconds;
    const std::vector<char> bytes = readFile(path);
    std::string all(bytes.begin(), bytes.end());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(start, end - start);
        int h, m, sec;
        if (line.find(" : " + text) != std::string::npos &&
            std::sscanf(line.c_str(), "%d %d %d", &h, &m, &sec) == 3)
            seconds.push_back(h * 3600 + m * 60 + sec);
        start = end + 1;
    }
    return seconds;
}

TimeValue localNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME f;
    SystemTimeToFileTime(&now, &f);
    return (static_cast<TimeValue>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

void sleepUntil(TimeValue when) {
    const TimeValue now = localNow();
    if (when > now) Sleep(static_cast<DWORD>((when - now) / 10000));
}

TEST_F(ProgramRun, RepeatingAlarmIsHandedOverOnTimeOnceEachOccurrence) {
    firstRun();
    // "Wave Only" with the Log flag: each hand-over runs directly and writes
    // one stamped line with the alarm's text to the event log.
    const TimeValue first = (localNow() / kTimeSecond + 6) * kTimeSecond;
    AlarmSpec tick;
    tick.repeatType = RepeatEvery;
    tick.time = first;
    tick.repeatInterval = 2;
    tick.repeatUnit = UnitSeconds;
    tick.action = ActionWaveOnly;
    tick.flags = AlarmFlags::Log;
    tick.text = "tick";
    ASSERT_TRUE(makeAlarmDatabase(dataFolder() + "sTokAlm.dat", {zeroAlarm(), tick}));

    PROCESS_INFORMATION run = start("/q");
    HWND window = mainWindowOf(run);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);

    // Between occurrences: the window closed to the tray, the clock "changed",
    // the machine "resumed"; none of it may lose or repeat an occurrence.
    sleepUntil(first + 3 * kTimeSecond);
    SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    sleepUntil(first + 5 * kTimeSecond);
    SendMessageTimeoutA(window, WM_TIMECHANGE, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, nullptr);
    sleepUntil(first + 9 * kTimeSecond);
    SendMessageTimeoutA(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, SMTO_ABORTIFHUNG,
                        kWaitMs, nullptr);
    sleepUntil(first + 12 * kTimeSecond + 600 * 10000);
    EXPECT_TRUE(isRunning(run.hProcess)) << "closing must not end the program";
    endThroughSessionEnd(run, window);

    const std::vector<int> seen = loggedSeconds(dataFolder() + "dLog.txt", "tick");
    const int firstSecond = static_cast<int>(first / kTimeSecond % 86400);
    std::multiset<int> late;  // seconds after the due second, per occurrence
    for (int s : seen) late.insert(((s - firstSecond) % 86400 + 86400) % 86400);
    // Occurrences at 0, 2, ..., 12 s, each exactly once and in its own second
    // (Wine's timers may put it a little after the second it is due in).
    ASSERT_EQ(seen.size(), 7u) << "one hand-over per occurrence";
    int k = 0;
    for (int offset : late) {
        EXPECT_TRUE(offset == 2 * k || offset == 2 * k + 1)
            << "occurrence " << k << " at +" << offset;
        ++k;
    }
}

// A "Run File" alarm of a prepared database runs at its time: it writes a
// marker file, never before the alarm is due and well before a later scan
// could have found it. The program only ever runs harmless actions here.
TEST_F(ProgramRun, RunFileAlarmWritesItsMarkerOnTime) {
    firstRun();
    const std::string marker = dataFolder() + "ran.txt";
    const std::string script = dataFolder() + "marker.cmd";
    const std::string command = "@echo ran> \"" + marker + "\"\r\n";
    HANDLE file = CreateFileA(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, command.data(), static_cast<DWORD>(command.size()), &written, nullptr);
    CloseHandle(file);
    const TimeValue due = localNowValue() + 6 * kTimeSecond;
    ASSERT_TRUE(makeAlarmDatabase(dataFolder() + "sTokAlm.dat", {zeroAlarm(),
                                                                 {.repeatType = RepeatJustOnce,
                                                                  .time = due,
                                                                  .text = "Marker",
                                                                  .target = script,
                                                                  .action = ActionRunFile,
                                                                  .flags = AlarmFlags::Log}}));

    PROCESS_INFORMATION run = start("/q");
    HWND window = waitForWindow({run.dwProcessId, "AlarmBox"});
    ASSERT_NE(window, nullptr);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    waitFor([&] { return GetFileAttributesExA(marker.c_str(), GetFileExInfoStandard, &data); },
            20000);
    const std::vector<char> log = readFile(dataFolder() + "dLog.txt");
    ASSERT_NE(fileSizeOf(marker), -1)
        << "the alarm did not run; its log: " << std::string(log.begin(), log.end());
    FILETIME local{};
    FileTimeToLocalFileTime(&data.ftCreationTime, &local);
    const TimeValue ran = makeTime(local.dwLowDateTime, local.dwHighDateTime);
    EXPECT_GE(ran, due) << "ran before it was due";
    EXPECT_LT(ran, due + 5 * kTimeSecond) << "ran long after it was due";
    endThroughSessionEnd(run, window);
}

}  // namespace
