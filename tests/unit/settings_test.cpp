/*
 * Runs the loading, saving, defaulting and upgrading of the settings record against real files in
 * a temporary directory, while a fake platform supplies the clock, the tick count and the answers
 * to message boxes. The fixture gives each test its own data and program directories. A test then
 * writes a main or backup file, calls the storage functions and compares the global settings, the
 * files left behind and the boxes shown. The storage functions work on the globals settings and
 * dataLocations, so directories, answers and record contents have to be in place before the call.
 */
#include "storage/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data_files.h"
#include "fake_platform.h"
#include "program_state.h"
#include "storage/data_locations.h"
#include "test_files.h"
#include "util/time_value.h"
#include "util/user_interface.h"

namespace {

// The settings record is packed: its 8-byte fields at offsets 1028-1052 are
// not 8-byte aligned, and EXPECT_EQ binds its arguments to references. A
// copy is compared instead.
template <typename T>
T copied(T value) {
    return value;
}

// Takes the raw bytes of the whole record, so a comparison also covers the reserved bytes and any
// field a test does not name.
std::string recordBytes(const Settings& s) {
    return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

// A settings file: tag then the record; trayTipMode marks which file was read.
std::string settingsFile(const char* tag, uint32_t marker) {
    // Starts from an all-zero record, so only the three fields set below can tell a loaded file
    // from an empty record. The snooze index and the server name prove that more than the marker
    // arrived.
    Settings s{};
    s.trayTipMode = marker;
    s.defaultSnoozeIndex = 7;
    std::snprintf(s.timeServers[0], sizeof s.timeServers[0], "clock.example");
    return settingsFileBytes(s, tag);
}

// Clears the whole field first, so no bytes of a longer earlier path remain behind the terminator.
// A value over 599 characters is cut to leave room for the terminator, and the array reference
// makes the compiler refuse any field that is not 600 bytes.
void setPath(char (&dest)[600], const std::string& value) {
    std::memset(dest, 0, sizeof dest);
    std::snprintf(dest, sizeof dest, "%s", value.c_str());
}

class SettingsTest : public ::testing::Test {
  protected:
    // The reset comes before the paths are filled in, so the directories set here are the ones the
    // test starts with. Directories are created through host paths, while data, program and the
    // two file names hold the program's form and need hostPath before the test touches a file.
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(tmp.ok());
        std::filesystem::create_directory(root + "data");
        std::filesystem::create_directory(root + "program");
        data = programPath(root + "data/");
        program = programPath(root + "program/");
        setPath(dataLocations.dataDirectory, data);
        setPath(dataLocations.programDirectory, program);
        setPath(dataLocations.databasePath, data + "sTokAlm.dat");
        mainFile = data + "dTokAlm.dat";
        backupFile = mainFile + " Bak";
    }

    // The order of a directory listing is unspecified, so the result can be compared directly only
    // when at most one name is expected; more names would have to be sorted first.
    std::vector<std::string> dataDirectoryNames() const {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(root + "data"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempDirectory tmp{"tockwise-settings"};
    // Members are initialised in the order of their declaration, so tmp has to stay above root,
    // which reads its path.
    const std::string root = tmp.host();
    std::string data, program, mainFile, backupFile;
};

// First line of every box in the load table except the refusal of a file from before 1.2.
constexpr char kCorrupted[] = "DataFile is corrupted, but Alarms should be OK.";

TEST_F(SettingsTest, SaveThenLoadReproducesTheFileByteForByte) {
    fake.ticks = 987654;
    applyDefaults();
    // Values that differ from the defaults, spread over the record: a byte array at both ends, an
    // 8-byte number and one element inside a width table. A field that is dropped or shifted on
    // the way changes the second file.
    settings.mainWindowPlacement[0] = 44;
    settings.mainWindowPlacement[43] = 0x5a;
    settings.exclusionEnd = 0x0123456789abcdefULL;
    settings.columnWidthsView12[7] = 333;
    saveSettings(false);
    auto first = readFileBytes(hostPath(mainFile));
    ASSERT_TRUE(first);
    // 8 bytes of tag and 2000 bytes of record, with nothing between or after them.
    ASSERT_EQ(first->size(), 2008u);
    EXPECT_EQ(first->substr(0, 8), kSettingsTag);
    EXPECT_EQ(first->substr(8), recordBytes(settings));

    // Overwrites the whole record with a pattern, so that a field the load leaves out keeps 0x6b
    // and makes the second save differ from the first.
    std::memset(&settings, 0x6b, sizeof settings);
    EXPECT_EQ(loadSettings(data.c_str()), SettingsLoaded);
    EXPECT_TRUE(fake.boxes.empty());
    saveSettings(false);
    EXPECT_EQ(readFileBytes(hostPath(mainFile)), first);
    // The new file replaced the old one; nothing is left beside it.
    EXPECT_EQ(dataDirectoryNames(), std::vector<std::string>{"dTokAlm.dat"});
}

// One row of the load table: the files present at the start, the answers given to the boxes, and
// the expected result. An empty string and no value are different inputs: the first is an existing
// file of zero bytes, which counts as unusable, the second is no file at all.
struct LoadCase {
    const char* name;
    std::optional<std::string> main;    // content of "dTokAlm.dat", none: no file
    std::optional<std::string> backup;  // content of "dTokAlm.dat Bak"
    std::vector<int> answers;
    int expectedState;
    uint32_t expectedMarker;  // trayTipMode after loading; 2 = defaults, 99 = untouched
    std::vector<std::pair<int, std::string>> expectedBoxes;  // mode, line 3
    // An unusable file is kept aside (" Unreadable") instead of being
    // overwritten by the next save; the message names the kept main file.
    bool mainKept = false;
    // Both flags mean moved, not copied. They stay false when the user refuses the reset, because
    // the unusable files are then left under their own names.
    bool backupKept = false;
};

// Walks through the choice between main file, backup and defaults. A usable main file wins without
// looking further, and a usable backup replaces an unusable main file with a message but no
// question. The question comes only when both files exist and are unusable; with just an unusable
// main file the defaults follow with a message.
TEST_F(SettingsTest, LoadStates) {
    const std::string main1270 = settingsFile(kSettingsTag, 11);
    const std::string backup1270 = settingsFile(kSettingsTag, 22);
    const std::string refused = "Install v1.21 first or delete files";
    const std::string restored = "Backup found and restored.";
    const std::string reset = "Reset configuration settings?";
    const std::string defaults = "Settings are back to their defaults.";
    // The four digits after TOCK decide the path. TOCK1260 is upgraded, TOCK1170 and TOCK0999 are
    // refused even when a good backup exists, and TOCK1269 or TOCK1299 count as corrupted. A bare
    // TOCK is refused like an old file, while TOCK127, cut inside the digits, is corrupted and
    // lets the backup take over.
    const LoadCase cases[] = {
        {"main current", main1270, backup1270, {}, SettingsLoaded, 11, {}},
        {"main only", main1270, std::nullopt, {}, SettingsLoaded, 11, {}},
        {"backup only",
         std::nullopt,
         backup1270,
         {},
         SettingsFromBackup,
         22,
         {{BoxMessage, restored}}},
        {"main other 1.2 digits",
         settingsFile("TOCK1269", 11),
         backup1270,
         {},
         SettingsFromBackup,
         22,
         {{BoxMessage, restored}},
         true,
         false},
        {"main garbage",
         std::string(2008, 'x'),
         backup1270,
         {},
         SettingsFromBackup,
         22,
         {{BoxMessage, restored}},
         true,
         false},
        {"main empty",
         std::string(),
         backup1270,
         {},
         SettingsFromBackup,
         22,
         {{BoxMessage, restored}},
         true,
         false},
        {"main cut inside digits",
         std::string("TOCK127"),
         backup1270,
         {},
         SettingsFromBackup,
         22,
         {{BoxMessage, restored}},
         true,
         false},
        {"main older format",
         settingsFile("TOCK1260", 11),
         backup1270,
         {},
         SettingsUpgraded,
         11,
         {}},
        {"backup older format",
         std::nullopt,
         settingsFile("TOCK1260", 22),
         {},
         SettingsUpgraded,
         22,
         {}},
        {"main before 1.2",
         settingsFile("TOCK1170", 11),
         backup1270,
         {},
         SettingsLoadEnd,
         99,
         {{BoxMessage, refused}}},
        {"main only the product tag",
         std::string("TOCK"),
         backup1270,
         {},
         SettingsLoadEnd,
         99,
         {{BoxMessage, refused}}},
        {"backup before 1.2",
         std::nullopt,
         settingsFile("TOCK0999", 22),
         {},
         SettingsLoadEnd,
         99,
         {{BoxMessage, refused}}},
        {"both unusable, reset",
         std::string("junk"),
         settingsFile("TOCK1299", 22),
         {BoxFirstButton},
         SettingsDefaults,
         2,
         {{BoxConfirm, reset}, {BoxMessage, defaults}},
         true,
         true},
        {"both unusable, refused",
         std::string("junk"),
         std::string("more junk"),
         {BoxSecondButton},
         SettingsLoadEnd,
         99,
         {{BoxConfirm, reset}}},
        {"both unusable, closed by timer",
         std::string("junk"),
         std::string(),
         {BoxClosedByTimer},
         SettingsLoadEnd,
         99,
         {{BoxConfirm, reset}}},
        {"no files", std::nullopt, std::nullopt, {}, SettingsDefaults, 2, {}},
        // One byte short of the whole record: loading it would leave the
        // rest of the settings zero (alarms off, column widths 0).
        {"main short",
         main1270.substr(0, 2007),
         backup1270,
         {},
         SettingsFromBackup,
         22,
         {{BoxMessage, restored}},
         true},
        {"main only the tag",
         std::string(kSettingsTag),
         std::nullopt,
         {},
         SettingsDefaults,
         2,
         {{BoxMessage, defaults}},
         true},
        {"main short, backup short",
         main1270.substr(0, 1000),
         backup1270.substr(0, 2000),
         {BoxFirstButton},
         SettingsDefaults,
         2,
         {{BoxConfirm, reset}, {BoxMessage, defaults}},
         true,
         true},
        {"older format short",
         settingsFile("TOCK1260", 11).substr(0, 900),
         backup1270,
         {},
         SettingsFromBackup,
         22,
         {{BoxMessage, restored}},
         true},
        {"main unusable, no backup",
         std::string("junk"),
         std::nullopt,
         {},
         SettingsDefaults,
         2,
         {{BoxMessage, defaults}},
         true,
         false},
    };
    // The suffix follows the full file name, so a kept backup ends in " Bak Unreadable" and cannot
    // collide with a kept main file.
    const std::string mainKept = mainFile + " Unreadable";
    const std::string backupKept = backupFile + " Unreadable";
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one directory, so the files of the previous row have to go, the kept
        // copies included; otherwise a leftover backup or kept file would decide the next result.
        for (const std::string& file : {mainFile, backupFile, mainKept, backupKept})
            std::filesystem::remove(hostPath(file));
        if (c.main) writeFileBytes(hostPath(mainFile), *c.main);
        if (c.backup) writeFileBytes(hostPath(backupFile), *c.backup);
        resetFakePlatform();
        // The answers are queued after the platform reset, which would otherwise come between them
        // and the load.
        fake.boxAnswers.assign(c.answers.begin(), c.answers.end());
        std::memset(&settings, 0, sizeof settings);
        // 99 is written by no file and is not a default, so finding it afterwards proves that a
        // load ending in SettingsLoadEnd left the record alone.
        settings.trayTipMode = 99;

        EXPECT_EQ(loadSettings(data.c_str()), c.expectedState);
        EXPECT_EQ(settings.trayTipMode, c.expectedMarker);
        // Has to be an assertion that stops the test: the loop below indexes expectedBoxes by the
        // number of boxes really shown.
        ASSERT_EQ(fake.boxes.size(), c.expectedBoxes.size());
        for (size_t i = 0; i < fake.boxes.size(); ++i) {
            EXPECT_EQ(fake.boxes[i].mode, c.expectedBoxes[i].first);
            EXPECT_EQ(fake.boxes[i].line3, c.expectedBoxes[i].second);
            EXPECT_EQ(fake.boxes[i].line1,
                      c.expectedBoxes[i].second == refused ? "Datafile is Pre v1.2" : kCorrupted);
            // The question is asked before any file is moved, so its second line stays empty even
            // in rows where the main file is kept later. Only the message that follows the move
            // can name the new place.
            const bool namesKept = c.mainKept && fake.boxes[i].mode == BoxMessage;
            EXPECT_EQ(fake.boxes[i].line2, namesKept ? "Kept as: " + mainKept : "");
        }
        // A missing file reads as no value, so one comparison covers both outcomes: the kept copy
        // has exactly the original bytes, or it does not exist.
        EXPECT_EQ(readFileBytes(hostPath(mainKept)), c.mainKept ? c.main : std::nullopt);
        EXPECT_EQ(readFileBytes(hostPath(backupKept)), c.backupKept ? c.backup : std::nullopt);
        if (c.mainKept) {
            EXPECT_FALSE(std::filesystem::exists(hostPath(mainFile)));
        }
        // Markers 11 and 22 come only from settingsFile, so these rows must also have its other
        // two values. This includes the upgraded rows, where the snooze index 7 stays instead of
        // the default 2.
        if (c.expectedMarker == 11 || c.expectedMarker == 22) {
            EXPECT_EQ(settings.defaultSnoozeIndex, 7u);
            EXPECT_STREQ(settings.timeServers[0], "clock.example");
        }
    }
}

// The older format brings its database along when it lived in the program
// directory, compared without regard to ASCII case.
// A settings file of an older format with values the 1.27 defaults replace.
void writeOlderSettings(const std::string& file, const std::string& databasePath) {
    // The tray tip mode is the value the upgrade keeps. The seed, transparency, directory mode,
    // exclusion and sync range fields are set to something other than what the upgrade leaves, so
    // a field it forgets is noticed.
    Settings old{};
    std::snprintf(old.alarmDatabasePath, sizeof old.alarmDatabasePath, "%s", databasePath.c_str());
    old.trayTipMode = 1;
    old.wallpaperSeed = 5;
    old.transparencyLevel = 9;
    old.transparencyOn = 1;
    old.databaseLocationMode = LocationCopyFromAtStartup;
    old.dataDirectoryMode = DataInProgramDirectory;
    old.exclusionEnabled = 1;
    old.exclusionStart = 77;
    old.syncRangeEnabled = 0;
    old.checkRefugeeAlarms = 0;
    writeFileBytes(hostPath(file), settingsFileBytes(old, "TOCK1260"));
}

TEST_F(SettingsTest, OlderFormatKeepsItsValuesAndTakesTheVersion127Defaults) {
    // The database path lies outside the program directory, which keeps the takeover of an old
    // database out of this test.
    writeOlderSettings(mainFile, programPath(root + "Old Alarms.dat"));
    fake.ticks = 31337;

    ASSERT_EQ(loadSettings(data.c_str()), SettingsUpgraded);
    EXPECT_TRUE(fake.boxes.empty());
    // Still 1 from the file, where the defaults would give 2: the upgrade replaces chosen fields
    // and does not run over the whole record.
    EXPECT_EQ(settings.trayTipMode, 1u);
    // The seed is taken from the tick count at the moment of the upgrade, not from the file's 5.
    EXPECT_EQ(settings.wallpaperSeed, 31337u);
    EXPECT_EQ(settings.transparencyLevel, 125u);
    EXPECT_EQ(settings.transparencyOn, 0u);
    EXPECT_EQ(settings.dataDirectoryMode, DataInUserFolder);
    EXPECT_EQ(settings.exclusionEnabled, 0u);
    EXPECT_EQ(copied(settings.exclusionStart), 0u);
    EXPECT_EQ(settings.syncRangeEnabled, 1u);
    EXPECT_EQ(settings.checkRefugeeAlarms, 1u);
}

// An old database in the program directory is copied into the data directory
// and becomes the default one; anywhere else it stays where it is, as a
// custom location.
TEST_F(SettingsTest, OlderFormatTakesOverADatabaseOnlyFromTheProgramDirectory) {
    struct Case {
        const char* name;
        std::string databasePath;
        std::string programDir;
        bool copied;
    };
    // Only the configured program directory changes case; the database path and the file on disk
    // keep theirs. The match therefore has to come from the comparison and not from equal strings.
    std::string upperProgram = program;
    for (char& ch : upperProgram)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const Case cases[] = {
        {"in the program directory", program + "Old Alarms.dat", program, true},
        {"in the program directory, other case", program + "Old Alarms.dat", upperProgram, true},
        {"in a subdirectory", program + "sub\\Old Alarms.dat", program, false},
        {"elsewhere", programPath(root + "Old Alarms.dat"), program, false},
        {"no directory at all", "Old Alarms.dat", program, false},
    };
    std::filesystem::create_directory(root + "program/sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeOlderSettings(mainFile, c.databasePath);
        // A bare name is still given a real file in the program directory. The row then shows that
        // the takeover goes by the directory written in the path, not by whether such a file can
        // be found there.
        const std::string oldDatabase = c.databasePath.find('\\') == std::string::npos
                                            ? program + c.databasePath
                                            : c.databasePath;
        writeFileBytes(hostPath(oldDatabase), "DATA-old-alarms");
        // Removes the copy made by an earlier row. A database already present is used as it is, so
        // without this a later copied row would pass without copying anything, and the rows that
        // copy nothing would find a file.
        std::filesystem::remove(root + "data/sTokAlm.dat");
        setPath(dataLocations.programDirectory, c.programDir);
        // A path that no row uses, so it is visible whether the load replaced the path in use or
        // left it.
        setPath(dataLocations.databasePath, "\\unchanged\\sTokAlm.dat");
        settings = Settings{};

        ASSERT_EQ(loadSettings(data.c_str()), SettingsUpgraded);
        // The setting keeps the old path in both outcomes; after a takeover it is the location
        // mode and dataLocations.databasePath that point to the new file.
        EXPECT_STREQ(settings.alarmDatabasePath, c.databasePath.c_str());
        if (c.copied) {
            EXPECT_EQ(settings.databaseLocationMode, LocationDefault);
            EXPECT_EQ(std::string(dataLocations.databasePath), data + "sTokAlm.dat");
            EXPECT_EQ(readFileBytes(hostPath(data + "sTokAlm.dat")),
                      std::string("DATA-old-alarms"));
        } else {
            EXPECT_EQ(settings.databaseLocationMode, LocationCustom);
            EXPECT_STREQ(dataLocations.databasePath, "\\unchanged\\sTokAlm.dat");
            EXPECT_FALSE(readFileBytes(hostPath(data + "sTokAlm.dat")));
        }
    }
}

// A database already in the data directory holds alarms of its own: the
// takeover uses it as it is and the old one stays where it was.
TEST_F(SettingsTest, TakeoverNeverOverwritesADatabaseInTheDataDirectory) {
    writeOlderSettings(mainFile, program + "Old Alarms.dat");
    // The two databases differ in content, so the checks below can tell which one ended up under
    // each name.
    writeFileBytes(hostPath(program + "Old Alarms.dat"), "DATA-old-alarms");
    writeFileBytes(hostPath(data + "sTokAlm.dat"), "DATA-current-alarms");
    ASSERT_EQ(loadSettings(data.c_str()), SettingsUpgraded);
    // The mode and the path change as after a real copy, although no bytes were copied.
    EXPECT_EQ(settings.databaseLocationMode, LocationDefault);
    EXPECT_EQ(std::string(dataLocations.databasePath), data + "sTokAlm.dat");
    EXPECT_EQ(readFileBytes(hostPath(data + "sTokAlm.dat")), std::string("DATA-current-alarms"));
    EXPECT_EQ(readFileBytes(hostPath(program + "Old Alarms.dat")), std::string("DATA-old-alarms"));
}

// When the data directory leaves no room for the database name, the upgrade
// has no target: the path already in use must not be copied over instead.
TEST_F(SettingsTest, UpgradeWithoutRoomForTheTargetCopiesNothing) {
    Settings old{};
    setPath(old.alarmDatabasePath, program + "Old Alarms.dat");
    writeFileBytes(hostPath(mainFile), settingsFileBytes(old, "TOCK1260"));
    writeFileBytes(hostPath(program + "Old Alarms.dat"), "DATA-old-alarms");
    const std::string mine = data + "mine.dat";
    writeFileBytes(hostPath(mine), "DATA-mine");
    // The path in use names an existing file with its own content, so a copy that falls back to
    // this path would destroy something the last check can see.
    setPath(dataLocations.databasePath, mine);
    // The directory has 1 + 590 + 1 = 592 characters, and "sTokAlm.dat" would make it 603, more
    // than the 599 a path field can hold. The settings file is still found, because loadSettings
    // gets its directory as an argument.
    setPath(dataLocations.dataDirectory, "\\" + std::string(590, 'd') + "\\");  // 592 + 11 > 599

    ASSERT_EQ(loadSettings(data.c_str()), SettingsUpgraded);
    EXPECT_EQ(settings.databaseLocationMode, LocationDefault);
    EXPECT_EQ(readFileBytes(hostPath(mine)), std::string("DATA-mine"));
}

TEST_F(SettingsTest, DefaultsCoverEveryFieldButTheWindowPlacement) {
    // No default consists of 0xab bytes, so a field that applyDefaults misses fails its check, and
    // the window placement can be shown to be untouched.
    std::memset(&settings, 0xab, sizeof settings);
    fake.ticks = 4242;
    fake.now = CivilTime{2031, 3, 0, 9, 23, 59, 58, 0};
    TimeValue now;
    ASSERT_TRUE(civilToTime(fake.now, &now));
    applyDefaults();

    // The default path has to be set in two places: in the record that is saved and in the
    // location the running program uses.
    EXPECT_STREQ(settings.alarmDatabasePath, (data + "sTokAlm.dat").c_str());
    EXPECT_STREQ(dataLocations.databasePath, (data + "sTokAlm.dat").c_str());
    // The initialiser copies each field into an aligned array, so the loop does not bind
    // references into the packed record.
    const uint32_t ones[] = {
        settings.alarmsEnabled,    settings.backupOnStartup,   settings.showQuickShutdown,
        settings.smallTimeMode,    settings.doubleLineTip,     settings.saferShutdown,
        settings.showStatusBar,    settings.zeroSeconds,       settings.syncProtocol,
        settings.syncRangeEnabled, settings.checkRefugeeAlarms};
    for (uint32_t v : ones) EXPECT_EQ(v, 1u);
    const uint32_t zeros[] = {
        settings.forceCloseOnShutdown, settings.autoStart,       settings.wheelMode,
        settings.currentView,          settings.preferredServer, settings.sidePanelMode,
        settings.transparencyOn,       settings.alwaysOnTop,     settings.exclusionEnabled,
        settings.databaseLocationMode, settings.neuronLevel,     settings.syncLogLevel,
        settings.dataDirectoryMode};
    for (uint32_t v : zeros) EXPECT_EQ(v, 0u);
    EXPECT_EQ(settings.trayTipMode, 2u);
    EXPECT_EQ(settings.defaultPauseIndex, 3u);
    EXPECT_EQ(settings.defaultSnoozeIndex, 2u);
    EXPECT_EQ(settings.quickShutdownMode, 2u);
    EXPECT_EQ(settings.transparencyLevel, 125u);
    // Only the upper 32 bits are set: the number is 26500000 times 4294967296.
    EXPECT_EQ(settings.birthDate, 26500000ULL << 32);
    EXPECT_EQ(copied(settings.exclusionEnd), 0u);
    EXPECT_EQ(copied(settings.exclusionStart), 0u);
    EXPECT_EQ(settings.wallpaperSeed, 4242u);
    EXPECT_EQ(settings.lastScanTime, now);
    EXPECT_EQ(copied(settings.syncRangeLow), now - (6119ULL << 32));
    for (const auto& server : settings.timeServers) {
        // strnlen stops at the end of the field, where strlen could run on through the 0xab bytes
        // if a terminator were missing. A length below the field size proves there is one.
        size_t length = strnlen(server, sizeof server);
        EXPECT_GT(length, 0u);
        EXPECT_LT(length, sizeof server);
    }
    // The three width tables are compared as whole blocks, so a hidden column, given as 0, is
    // checked like the others.
    const uint32_t view0[8] = {0, 45, 75, 75, 190, 50, 0, 50};
    const uint32_t view12[8] = {50, 45, 75, 75, 90, 50, 50, 50};
    const uint32_t view4[8] = {0, 0, 75, 75, 85, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(settings.columnWidthsView0, view0, sizeof view0));
    EXPECT_EQ(0, std::memcmp(settings.columnWidthsView12, view12, sizeof view12));
    EXPECT_EQ(0, std::memcmp(settings.columnWidthsView4, view4, sizeof view4));
    for (uint8_t b : settings.mainWindowPlacement) EXPECT_EQ(b, 0xab);
}

TEST_F(SettingsTest, SyncRangeIsAMonthBeforeAndAYearAfterNow) {
    fake.now = CivilTime{2026, 7, 0, 14, 12, 30, 15, 250};
    TimeValue t;
    ASSERT_TRUE(civilToTime(fake.now, &t));
    // Takes now from the platform clock, so fake.now must be set before the call.
    resetSyncRange();
    EXPECT_EQ(copied(settings.syncRangeLow), t - 6119ULL * 4294967296ULL);
    EXPECT_EQ(copied(settings.syncRangeHigh), t + 73426ULL * 4294967296ULL);
    // The division drops the remainder, so 30 stands for at least 30 but less than 31 days. The
    // subtraction gives a temporary value, which is why no copy of the packed field is needed
    // here.
    EXPECT_EQ((t - settings.syncRangeLow) / kTimeDay, 30u);
    EXPECT_EQ((settings.syncRangeHigh - t) / kTimeDay, 365u);
}

TEST_F(SettingsTest, RestoreColumnWidthsTouchesOnlyTheViewsSet) {
    struct Case {
        int view;
        bool set0, set12, set4;
    };
    // Views 1 and 2 share one width table. Views 3 and 5 and the invalid -1 have none, and the
    // call must then change nothing.
    const Case cases[] = {{0, true, false, false},  {1, false, true, false},
                          {2, false, true, false},  {3, false, false, false},
                          {4, false, false, true},  {5, false, false, false},
                          {-1, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        std::memset(&settings, 0xee, sizeof settings);
        restoreColumnWidths(c.view);
        // One column per table is enough to tell a reset from the 0xee fill. For view 4 it is
        // column 4 with 85, because column 1 is 0 there.
        EXPECT_EQ(settings.columnWidthsView0[1] == 45, c.set0);
        EXPECT_EQ(settings.columnWidthsView12[1] == 45, c.set12);
        EXPECT_EQ(settings.columnWidthsView4[4] == 85, c.set4);
        // A field outside the width tables still has the fill pattern in all four bytes, so the
        // restore did not fall back to a full reset.
        EXPECT_EQ(settings.wheelMode, 0xeeeeeeeeu);
    }
}

TEST_F(SettingsTest, ReservedBytesMeanNothingAndAreSavedAsZeros) {
    Settings record{};
    record.trayTipMode = 1;
    record.checkRefugeeAlarms = 1;
    writeFileBytes(hostPath(mainFile), settingsFileBytes(record));
    ASSERT_EQ(loadSettings(data.c_str()), SettingsLoaded);
    // The reference is taken after a load, not from record itself, so it already contains whatever
    // loading does to a record.
    const std::string clean = recordBytes(settings);

    // Gives varied bytes, such as 1, 38 and 75 for the first three, instead of one repeated value.
    // Loading must drop them, so the record equals the one read from zeros.
    for (size_t i = 0; i < sizeof record.reserved; ++i)
        record.reserved[i] = static_cast<uint8_t>(i * 37 + 1);
    writeFileBytes(hostPath(mainFile), settingsFileBytes(record));
    std::memset(&settings, 0, sizeof settings);
    ASSERT_EQ(loadSettings(data.c_str()), SettingsLoaded);
    EXPECT_EQ(recordBytes(settings), clean);

    // Dirties the reserved bytes in memory, after loading, because saving has to write zeros on
    // its own account.
    std::memset(settings.reserved, 0x77, sizeof settings.reserved);
    saveSettings(false);
    auto saved = readFileBytes(hostPath(mainFile));
    ASSERT_TRUE(saved);
    // The reserved part begins at byte 8 + 1068 = 1076 and its 932 bytes reach the end at 2008. As
    // substr runs to the end of the file, extra bytes would fail too.
    EXPECT_EQ(saved->substr(8 + 1068), std::string(932, '\0'));
}

// Texts in a file written elsewhere may run to the end of their field.
TEST_F(SettingsTest, LoadedTextsAreTerminatedWithinTheirFields) {
    Settings record;
    // Every byte is 'A', so no text field contains a terminator. Loading has to put one in the
    // last byte, which leaves 599 of 600 and 31 of 32 characters.
    std::memset(&record, 'A', sizeof record);
    writeFileBytes(hostPath(mainFile), settingsFileBytes(record));
    ASSERT_EQ(loadSettings(data.c_str()), SettingsLoaded);
    EXPECT_EQ(std::strlen(settings.alarmDatabasePath), 599u);
    for (const auto& server : settings.timeServers) EXPECT_EQ(std::strlen(server), 31u);
    // Numbers pass through unchecked, even one that is no valid mode: four bytes of 0x41.
    EXPECT_EQ(settings.trayTipMode, 0x41414141u);
}

// A short file never fills part of the record: the settings loaded before
// (or the defaults) stay whole, and the file is not saved over at the end.
TEST_F(SettingsTest, ShortFileIsKeptAsideNotLoaded) {
    Settings record{};
    // Both values are the opposite of the defaults, 2 and 1, so a partial load would show in the
    // checks below.
    record.trayTipMode = 1;
    record.showStatusBar = 0;
    // Keeps the valid tag and 700 of the 2000 record bytes, so it is the length alone that makes
    // the file unusable.
    const std::string cut = settingsFileBytes(record).substr(0, 8 + 700);
    writeFileBytes(hostPath(mainFile), cut);
    ASSERT_EQ(loadSettings(data.c_str()), SettingsDefaults);
    EXPECT_EQ(settings.trayTipMode, 2u);
    EXPECT_EQ(settings.showStatusBar, 1u);
    EXPECT_EQ(settings.columnWidthsView12[0], 50u);
    // The save at exit writes a complete new main file, while the cut one stays under its kept
    // name with its bytes unchanged.
    ASSERT_TRUE(saveSettings(true));
    EXPECT_EQ(readFileBytes(hostPath(mainFile + " Unreadable")), cut);
    EXPECT_EQ(readFileBytes(hostPath(mainFile))->size(), 2008u);
}

TEST_F(SettingsTest, SaveCopiesTheDatabaseOnlyAtExitInCopyToMode) {
    struct Case {
        uint32_t mode;
        bool atExit;
        bool copied;
    };
    // The copy needs both the copy-to mode and the exit; each other row breaks one of the two
    // conditions.
    const Case cases[] = {
        {LocationCopyToAtShutdown, true, true},   {LocationCopyToAtShutdown, false, false},
        {LocationDefault, true, false},           {LocationCustom, true, false},
        {LocationCopyFromAtStartup, true, false},
    };
    const std::string configured = programPath(root + "configured.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " atExit " << c.atExit);
        // Both files are written anew for each row, since the first row overwrites the configured
        // one.
        writeFileBytes(hostPath(dataLocations.databasePath), "DATA-open");
        writeFileBytes(hostPath(configured), "DATA-configured");
        applyDefaults();
        // The paths and the mode are set after applyDefaults, which resets all three. The database
        // in use is the source of the copy and the path in the settings is its target.
        setPath(dataLocations.databasePath, data + "sTokAlm.dat");
        setPath(settings.alarmDatabasePath, configured);
        settings.databaseLocationMode = c.mode;
        saveSettings(c.atExit);
        EXPECT_EQ(readFileBytes(hostPath(configured)),
                  std::string(c.copied ? "DATA-open" : "DATA-configured"));
        EXPECT_EQ(readFileBytes(hostPath(mainFile))->size(), 2008u);
    }
}

// The file is written beside the old one and renamed over it, so a failed
// save never leaves a cut settings file.
TEST_F(SettingsTest, FailedSaveLeavesTheOldFile) {
    applyDefaults();
    saveSettings(false);
    const auto before = readFileBytes(hostPath(mainFile));
    ASSERT_TRUE(before);

    // The new file cannot be created: its name is taken by a directory.
    std::filesystem::create_directory(hostPath(mainFile + ".new"));
    // Differs from the saved default of 2, so a save that got through in spite of the blocked name
    // would change the file.
    settings.trayTipMode = 0;
    EXPECT_FALSE(saveSettings(false));
    EXPECT_EQ(readFileBytes(hostPath(mainFile)), before);
    // Clears the first obstacle, so the next failure is due to the missing directory alone.
    std::filesystem::remove(hostPath(mainFile + ".new"));

    // Without a data directory there is nothing to write into and nothing breaks.
    setPath(dataLocations.dataDirectory, programPath(root + "missing/"));
    EXPECT_FALSE(saveSettings(false));
    // A failed save must not create the directory it was asked to write into.
    EXPECT_FALSE(std::filesystem::exists(root + "missing"));
    // The saves the user expects say so.
    fake.boxes.clear();
    saveSettingsOrSay(true);
    // Exactly one box for one failed save, naming the full path of the file in the program's form.
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].line1, "The settings could not be saved in:");
    EXPECT_EQ(fake.boxes[0].line2, programPath(root + "missing/") + "dTokAlm.dat");
}

}  // namespace
