/*
 * Checks how start-up finds the program, data and database paths, and what happens to alarm files
 * that are missing, damaged or replaced while the program runs. Each test builds a small directory
 * tree under a temporary root, writes settings and database files into it, runs the real code
 * against a fake platform, then compares bytes on disk, message boxes and global state. Files are
 * told apart by a marker text in slot 0, read back through the handle the program holds open. The
 * code under test works on globals such as dataLocations, recordFile, settings and scheduler, so
 * the fixture resets them around each test. Directories must be located before a database is
 * opened, because the paths are built from them.
 */
#include "storage/data_locations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data_files.h"
#include "fake_platform.h"
#include "platform/file.h"
#include "program_state.h"
#include "schedule/database_switch.h"
#include "schedule/scheduler_state.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "util/text.h"
#include "util/user_interface.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kNewDatabaseSize = 8994;
const uint32_t kMarkerOffset = alarmFieldOffset(0, FieldAlarmText);

// A well-formed alarm database of ten slots with marker as the text of the
// alarm in slot 0, so a test can tell files apart.
std::string alarmDatabase(const std::string& marker) {
    AlarmSpec alarm = zeroAlarm();
    alarm.text = marker;
    return alarmDatabaseBytes({alarm});
}

// The settings file as the program writes it, with the location fields set.
std::string settingsFile(uint32_t locationMode, const std::string& databasePath) {
    // Fields not set here stay zero, which differs from the built-in defaults (alarmsEnabled 1,
    // trayTipMode 2), so a test can tell loaded settings from defaults.
    Settings record{};
    record.databaseLocationMode = locationMode;
    setField(record.alarmDatabasePath, databasePath);
    return settingsFileBytes(record);
}

// Reads through the program's own handle rather than by path, so it shows which file is really
// open even when databasePath says something else. The buffer starts zeroed and at most 299 of its
// 300 bytes are filled, so the text stays terminated after a short or failed read.
std::string openMarker() {
    if (recordFile.file == kNoFile) return "<none>";
    char text[300] = {};
    fileRead(recordFile.file, kMarkerOffset, text, sizeof text - 1);
    return text;
}

class DataLocationsTest : public ::testing::Test {
  protected:
    // Creates the program and application data folders but not the two levels below the latter, so
    // the first-start test can see the program create them.
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(tmp_.ok());
        fs::create_directories(program());
        fs::create_directories(appData());
        fake.programPath = programPath(program() / "Tockwise.exe");
        fake.appDataFolder = programPath(appData());
    }

    // Runs before the fixture's members are destroyed, so the program state is reset while the
    // temporary directory still exists.
    void TearDown() override { resetProgramState(); }

    fs::path program() const { return root_ / "program"; }
    fs::path appData() const { return root_ / "appdata"; }
    fs::path data() const { return appData() / "Brellin" / "Tockwise"; }
    fs::path database() const { return data() / "sTokAlm.dat"; }
    // Appends to the whole name instead of replacing the extension: "sTokAlm.dat" with " Bak"
    // becomes "sTokAlm.dat Bak".
    fs::path suffixed(const fs::path& p, const std::string& suffix) const {
        return fs::path(p.string() + suffix);
    }

    // Settings in the data directory, so that start-up is not a first run.
    void writeSettings(uint32_t mode = LocationDefault, const std::string& path = "") {
        writeFileBytes(data() / "dTokAlm.dat", settingsFile(mode, path));
    }

    // Runs the two start-up steps in the order they depend on. The result describes the settings
    // and not the database: 0 when a settings file was loaded, 1 when defaults are in force, -1
    // when the start was ended. A start whose database could not be opened can therefore still
    // return 0 or 1, so tests check recordFile.file separately.
    int start(bool explicitPath = false) {
        locateDirectories(dataLocations.usePerUserFolder);
        return startupDatabase(explicitPath);
    }

    // Must stay declared before root_, because members are initialised in declaration order and
    // root_ takes its value from tmp_.
    TempDirectory tmp_{"tockwise-loc"};
    const fs::path root_{tmp_.host()};
};

TEST_F(DataLocationsTest, FirstStartCreatesFoldersAndAnEmptyDatabase) {
    EXPECT_EQ(start(), 1);

    // Both directories are stored with a trailing backslash, so a file name can be appended
    // directly; the comparisons below depend on it.
    EXPECT_EQ(std::string(dataLocations.programDirectory), programPath(program()) + "\\");
    EXPECT_EQ(std::string(dataLocations.dataDirectory), programPath(data()) + "\\");
    EXPECT_TRUE(fs::is_directory(appData() / "Brellin"));
    EXPECT_TRUE(fs::is_directory(data()));
    EXPECT_EQ(std::string(dataLocations.databasePath), programPath(database()));
    EXPECT_EQ(fs::file_size(database()), kNewDatabaseSize);
    EXPECT_NE(recordFile.file, kNoFile);
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_EQ(settings.alarmsEnabled, 1u);  // defaults in force
    EXPECT_EQ(settings.trayTipMode, 2u);
    // The path of the database just opened is also put into the settings, although no settings
    // file was read.
    EXPECT_EQ(std::string(settings.alarmDatabasePath), programPath(database()));
}

TEST_F(DataLocationsTest, ExistingFoldersAndProgramDirectoryMode) {
    fs::create_directories(data());
    locateDirectories(true);
    EXPECT_EQ(std::string(dataLocations.dataDirectory), programPath(data()) + "\\");

    // The per-user folder exists by now and is still ignored, so the argument decides and not what
    // is on disk.
    locateDirectories(false);
    EXPECT_EQ(std::string(dataLocations.dataDirectory), programPath(program()) + "\\");
    EXPECT_EQ(std::string(dataLocations.programDirectory), programPath(program()) + "\\");

    // No per-user folder on this system: the program directory serves.
    fake.appDataAvailable = false;
    locateDirectories(true);
    EXPECT_EQ(std::string(dataLocations.dataDirectory), programPath(program()) + "\\");
}

TEST_F(DataLocationsTest, SettingsInTheProgramDirectoryAreTakenOver) {
    Settings record{};
    record.trayTipMode = 1;  // not the default (2): only the file can have set it
    writeFileBytes(program() / "dTokAlm.dat", settingsFileBytes(record));
    // Returns 0 and not 1: settings found in the program directory count as loaded, even though
    // the data directory has none.
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(settings.trayTipMode, 1u);
}

// Without a per-user folder the data directory is the program directory, so
// the fallback would read the same files again and ask the same question twice.
TEST_F(DataLocationsTest, SettingsQuestionIsAskedOnceWhenBothDirectoriesAreOne) {
    fake.appDataAvailable = false;
    writeFileBytes(program() / "dTokAlm.dat", std::string("junk"));
    writeFileBytes(program() / "dTokAlm.dat Bak", std::string("more junk"));
    // Reset the first time; a second question would end the start.
    fake.boxAnswers = {BoxFirstButton, BoxSecondButton};
    // Accepting the reset leads to the defaults, so the result is 1, as on a first start. The two
    // boxes are one question and one notice; a repeated question would show up in the count below.
    EXPECT_EQ(start(), 1);
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[0].line3, "Reset configuration settings?");
    // Then what was done with the unusable file.
    EXPECT_EQ(fake.boxes[1].line2, "Kept as: " + programPath(program() / "dTokAlm.dat Unreadable"));
    EXPECT_EQ(settings.trayTipMode, 2u);  // defaults in force
    EXPECT_NE(recordFile.file, kNoFile);
}

TEST_F(DataLocationsTest, RefusedSettingsEndTheStart) {
    writeFileBytes(data() / "dTokAlm.dat", std::string("TOCK1100") + std::string(2000, '\0'));
    // With -1 the start stops before the database step. Otherwise a new database would have been
    // created, as on a first start, and the check below would find it.
    EXPECT_EQ(start(), -1);
    EXPECT_FALSE(fs::exists(database()));
}

TEST_F(DataLocationsTest, MissingDatabaseIsRestoredFromItsBackup) {
    writeSettings();
    writeFileBytes(suffixed(database(), " Bak"), alarmDatabase("from backup"));

    // The result is 0 because the settings were loaded; the restored database is reported by the
    // message box alone.
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(openMarker(), "from backup");
    EXPECT_EQ(readFileBytes(database()), alarmDatabase("from backup"));
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].mode, BoxMessage);
    EXPECT_EQ(fake.boxes[0].line1, "AlarmFile is corrupted.");
    EXPECT_EQ(fake.boxes[0].line2, "");
    EXPECT_EQ(fake.boxes[0].line3, "Backup found and restored.");
    EXPECT_FALSE(fs::exists(suffixed(database(), " Unreadable")));
}

TEST_F(DataLocationsTest, UnreadableDatabaseIsKeptAndTheBackupRestored) {
    writeSettings();
    const std::string garbage = "NOT A DATABASE, but somebody's bytes";
    writeFileBytes(database(), garbage);
    writeFileBytes(suffixed(database(), " Bak"), alarmDatabase("from backup"));

    EXPECT_EQ(start(), 0);
    EXPECT_EQ(openMarker(), "from backup");
    // The bytes that could not be read must be moved aside before the backup takes over the file
    // name, or they would be lost.
    EXPECT_EQ(readFileBytes(suffixed(database(), " Unreadable")), garbage);
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].line1, "AlarmFile is corrupted.");
    EXPECT_EQ(fake.boxes[0].line2, "Kept as: " + programPath(suffixed(database(), " Unreadable")));
    EXPECT_EQ(fake.boxes[0].line3, "Backup found and restored.");
}

TEST_F(DataLocationsTest, UnreadableDatabaseWithoutBackupIsKeptAndReplaced) {
    writeSettings();
    const std::string garbage = "NOT A DATABASE";
    writeFileBytes(database(), garbage);
    // An earlier kept file is not touched; the new one gets the next number.
    writeFileBytes(suffixed(database(), " Unreadable"), "kept last week");

    EXPECT_EQ(start(), 0);
    // The user learns where the old file went.
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].line1, "AlarmFile is corrupted.");
    EXPECT_EQ(fake.boxes[0].line2,
              "Kept as: " + programPath(suffixed(database(), " Unreadable 2")));
    EXPECT_EQ(fake.boxes[0].line3, "A new, empty alarm file was started.");
    EXPECT_NE(recordFile.file, kNoFile);
    EXPECT_EQ(fs::file_size(database()), kNewDatabaseSize);
    // Both kept files survive with their own contents: the free name is searched for, and the
    // earlier file is not overwritten.
    EXPECT_EQ(readFileBytes(suffixed(database(), " Unreadable")), "kept last week");
    EXPECT_EQ(readFileBytes(suffixed(database(), " Unreadable 2")), garbage);
}

// Each case starts from a valid database and spoils one thing, so a failure points at a single
// missing check. Every spoiled file must be refused without being changed, and then be kept under
// another name by a normal start.
TEST_F(DataLocationsTest, ImplausibleDataFilesAreNotOpenedAndAreKept) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    {
        // The type entry of one field is changed and the data behind it is left alone, so the file
        // can be refused only by comparing the field types.
        std::string b = alarmDatabase("x");
        putWord(b, typeEntryOffset(FieldTarget), kTypeText64);
        cases.push_back({"wrong field type", b});
    }
    {
        std::string b = alarmDatabase("x");
        putWord(b, kFieldCountOffset, 24);
        cases.push_back({"24 fields", b});
    }
    {
        // The header now claims 200 slots while the file holds ten, so trusting it would mean
        // reading records far beyond the last byte.
        std::string b = alarmDatabase("x");
        putWord(b, kCapacityOffset, 200);
        cases.push_back({"capacity past the end of the file", b});
    }
    {
        // With no slots at all there is no record to work with, although the rest of the header is
        // intact.
        std::string b = alarmDatabase("x");
        putWord(b, kCapacityOffset, 0);
        cases.push_back({"capacity 0", b});
    }
    {
        // The field's type is still right, but its stored offset no longer agrees with the layout,
        // so checking types alone would let this file through.
        std::string b = alarmDatabase("x");
        putWord(b, typeEntryOffset(FieldReserved3) + kTypeEntryOffsetWord, 4000);
        cases.push_back({"offset word off the layout", b});
    }
    cases.push_back({"header only", alarmDatabase("x").substr(0, 1400)});
    cases.push_back({"magic only", "DATA0007"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the folder also removes the kept file of the previous case. Otherwise the next
        // one would be named " Unreadable 2" and the comparisons below would fail. The settings go
        // with it and are written again.
        fs::remove_all(data());
        closeFile(recordFile.file);
        fake.boxes.clear();
        writeSettings();
        writeFileBytes(database(), c.bytes);

        locateDirectories(true);
        // openDatabase is called here without the start-up code that normally chooses the path, so
        // the path has to be filled in first.
        copyText(programPath(database()).c_str(), dataLocations.databasePath);
        EXPECT_FALSE(openDatabase());
        EXPECT_EQ(recordFile.file, kNoFile);
        EXPECT_EQ(readFileBytes(database()), c.bytes);  // not written to

        // The same file now goes through the whole start: it is moved aside, and a new, empty
        // database of the standard size takes its place.
        EXPECT_EQ(start(), 0);
        EXPECT_EQ(readFileBytes(suffixed(database(), " Unreadable")), c.bytes);
        EXPECT_EQ(fs::file_size(database()), kNewDatabaseSize);
        EXPECT_NE(recordFile.file, kNoFile);
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].line2,
                  "Kept as: " + programPath(suffixed(database(), " Unreadable")));
    }
}

// The counterpart to the refusals above: a different number of slots or a different version text
// is no reason to reject a file.
TEST_F(DataLocationsTest, WellFormedDatabasesOpen) {
    writeSettings();
    AlarmSpec marked = zeroAlarm();
    marked.text = "grown";
    // Twenty slots instead of ten, with the capacity and the file length agreeing, unlike the case
    // above that claims 200.
    const std::string grown = alarmDatabaseBytes({marked}, 20);
    std::string otherVersion = alarmDatabase("other version");
    // Changes a single character in the first bytes of the file, where its identifying text
    // stands.
    otherVersion[4] = '9';
    for (const std::string& bytes : {alarmDatabase("plain"), grown, otherVersion}) {
        writeFileBytes(database(), bytes);
        locateDirectories(true);
        copyText(programPath(database()).c_str(), dataLocations.databasePath);
        EXPECT_TRUE(openDatabase());
        // The expected marker is taken from the test's own bytes at the same offset, up to the
        // terminating zero, so one check serves all three files.
        EXPECT_EQ(openMarker(), std::string(bytes.data() + kMarkerOffset));
    }
}

TEST_F(DataLocationsTest, BackupThatIsItselfUnreadableLeadsToANewDatabase) {
    writeSettings();
    writeFileBytes(suffixed(database(), " Bak"), "broken backup");

    EXPECT_EQ(start(), 0);
    // Nothing was lost that the user could be told about: there was no database, and the useless
    // backup stays where it is under its own name. The new file is therefore started without a
    // message.
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_EQ(fs::file_size(database()), kNewDatabaseSize);
    EXPECT_EQ(readFileBytes(suffixed(database(), " Bak")), "broken backup");
    EXPECT_FALSE(fs::exists(suffixed(database(), " Unreadable")));
}

TEST_F(DataLocationsTest, LocationModes) {
    const fs::path configured = root_ / "elsewhere" / "alarms.dat";
    struct Case {
        uint32_t mode;
        bool configuredExists;
        fs::path expectOpen;
        std::string expectMarker;
        std::string expectDataFile;  // marker left in the data directory file
    };
    // Each file carries its own marker, so the two marker columns show both which file was opened
    // and whether the data directory file was overwritten. In the copy-at-start-up mode the
    // configured file's contents are open, but under the data directory's path. The
    // copy-at-shutdown mode behaves like the default during a start.
    const Case cases[] = {
        {LocationDefault, true, database(), "data directory", "data directory"},
        {LocationCustom, true, configured, "configured", "data directory"},
        {LocationCopyFromAtStartup, true, database(), "configured", "configured"},
        // A copy that cannot be made leaves the old file.
        {LocationCopyFromAtStartup, false, database(), "data directory", "data directory"},
        {LocationCopyToAtShutdown, true, database(), "data directory", "data directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Lets go of the file of the previous case before the files are rewritten, and clears the
        // handle so that no stale one is left for the next start.
        if (recordFile.file != kNoFile) closeFile(recordFile.file);
        recordFile.file = kNoFile;
        fs::remove(configured);
        writeSettings(c.mode, programPath(configured));
        writeFileBytes(database(), alarmDatabase("data directory"));
        if (c.configuredExists) writeFileBytes(configured, alarmDatabase("configured"));

        EXPECT_EQ(start(), 0);
        EXPECT_EQ(std::string(dataLocations.databasePath), programPath(c.expectOpen));
        EXPECT_EQ(openMarker(), c.expectMarker);
        EXPECT_EQ(readFileBytes(database()), alarmDatabase(c.expectDataFile));
        // Whatever the mode, a start must not change the configured file; it is opened or copied
        // from.
        if (c.configuredExists) {
            EXPECT_EQ(readFileBytes(configured), alarmDatabase("configured"));
        }
    }
}

TEST_F(DataLocationsTest, ExplicitDatabaseWinsOverEveryMode) {
    const fs::path configured = root_ / "elsewhere" / "alarms.dat";
    const fs::path chosen = root_ / "chosen" / "mine.dat";
    writeFileBytes(configured, alarmDatabase("configured"));
    writeFileBytes(chosen, alarmDatabase("explicit"));
    for (uint32_t mode :
         {LocationDefault, LocationCustom, LocationCopyFromAtStartup, LocationCopyToAtShutdown}) {
        SCOPED_TRACE(mode);
        if (recordFile.file != kNoFile) closeFile(recordFile.file);
        recordFile.file = kNoFile;
        writeSettings(mode, programPath(configured));
        writeFileBytes(database(), alarmDatabase("data directory"));
        // An explicit path is handed over in databasePath itself, so it must be there before
        // start(true) runs. The settings name another existing file, and a wrong choice would show
        // as a different marker.
        copyText(programPath(chosen).c_str(), dataLocations.databasePath);

        EXPECT_EQ(start(true), 0);
        EXPECT_EQ(std::string(dataLocations.databasePath), programPath(chosen));
        EXPECT_EQ(openMarker(), "explicit");
    }
}

TEST_F(DataLocationsTest, DatabaseThatCannotBeCreated) {
    // The per-user folder lies under a directory that does not exist, so
    // nothing can be created in it.
    fake.appDataFolder = programPath(root_ / "missing" / "appdata");
    // Returns 1 because no settings were found either. The failure to create the database shows in
    // the empty handle and in the single message.
    EXPECT_EQ(start(), 1);
    EXPECT_EQ(recordFile.file, kNoFile);
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].mode, BoxMessage);
    EXPECT_EQ(fake.boxes[0].line1, "");
    EXPECT_EQ(fake.boxes[0].line2, "Unable to open or create Database");
}

TEST_F(DataLocationsTest, UnreadableDatabaseThatCannotBeKeptIsLeftAlone) {
    // So long a name that no " Unreadable" name fits beside it.
    const fs::path deep =
        root_ / std::string(250, 'a') / std::string(250, 'b') / (std::string(64, 'c') + ".dat");
    // These two lines check the test's own setup. The names and separators below the root take 571
    // characters (1 + 250 + 1 + 250 + 1 + 68), so the root must add 18 to 28: then the path itself
    // fits in 600 bytes with its terminator, but not with the 11 characters of " Unreadable"
    // added.
    ASSERT_GT(programPath(deep).size() + 11, 599u);
    ASSERT_LT(programPath(deep).size(), 600u);
    writeSettings(LocationCustom, programPath(deep));
    writeFileBytes(deep, "NOT A DATABASE");

    // Since the file cannot be moved aside, it must not be replaced either. The program runs on
    // without an open database, and the result is still 0 because the settings were loaded.
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(recordFile.file, kNoFile);
    EXPECT_EQ(readFileBytes(deep), "NOT A DATABASE");
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].line2, "Unable to open or create Database");
}

TEST_F(DataLocationsTest, LocateDataFilePrefersTheDataDirectory) {
    locateDirectories(true);
    writeFileBytes(program() / "TokAuto.txt", "program copy");
    writeFileBytes(program() / "Both.txt", "program copy");
    writeFileBytes(data() / "Both.txt", "data copy");
    struct Case {
        const char* name;
        fs::path expected;
    };
    // The last case exists in neither directory and still yields a full path in the program
    // directory, so getting a path back does not prove that the file is there.
    const Case cases[] = {
        {"TokAuto.txt", program() / "TokAuto.txt"},
        {"Both.txt", data() / "Both.txt"},
        {"Nowhere.txt", program() / "Nowhere.txt"},
    };
    for (const Case& c : cases) {
        char out[600];
        locateDataFile(c.name, out, sizeof out);
        EXPECT_EQ(std::string(out), programPath(c.expected)) << c.name;
    }
}

TEST_F(DataLocationsTest, BackupWritesBothCopies) {
    writeSettings();
    writeFileBytes(database(), alarmDatabase("live"));
    ASSERT_EQ(start(), 0);
    // Written after the start and unlike the live data, so the checks can tell a skipped backup
    // from one that was made.
    writeFileBytes(suffixed(database(), " Bak"), "stale backup");
    fake.timers[16] = 300000;

    // While the flag is set, the backup must not copy a file that may be in the middle of a
    // change. It returns without touching the old copy and leaves its timer running.
    DatabaseBusy = true;
    backupDataFiles();
    EXPECT_EQ(readFileBytes(suffixed(database(), " Bak")), "stale backup");
    EXPECT_EQ(fake.timers.count(16), 1u);  // stays armed, tries again

    DatabaseBusy = false;
    // Once the flag is clear, the database and the settings are both copied, the timer is removed,
    // and the flag is found clear again afterwards.
    backupDataFiles();
    EXPECT_EQ(readFileBytes(suffixed(database(), " Bak")), alarmDatabase("live"));
    EXPECT_EQ(readFileBytes(data() / "dTokAlm.dat Bak"), readFileBytes(data() / "dTokAlm.dat"));
    EXPECT_EQ(fake.timers.count(16), 0u);
    EXPECT_FALSE(DatabaseBusy.load());
}

TEST_F(DataLocationsTest, ChooseDataFileStartsInTheProgramDirectoryForUnknownPaths) {
    locateDirectories(true);
    writeFileBytes(data() / "picked.dat", "x");
    fake.chooseFileResult = true;
    fake.chooseFilePath = "C:\\chosen.dat";

    char path[600];
    copyText("C:\\does\\not\\exist.dat", path);
    // The path does not exist, so the dialog is opened at the program's own file instead, as the
    // recorded calls below show. The filter holds embedded zeros and ends in two of them, so it
    // has to travel as a plain pointer; a conversion to std::string would cut it at the first
    // zero.
    EXPECT_TRUE(chooseDataFile(nullptr, path, "Data Files\0*.dat\0\0", 1));
    EXPECT_EQ(std::string(path), "C:\\chosen.dat");

    fake.chooseFileResult = false;
    const std::string existing = programPath(data() / "picked.dat");
    copyText(existing.c_str(), path);
    EXPECT_FALSE(chooseDataFile(nullptr, path, "Data Files\0*.dat\0\0", 0));

    ASSERT_EQ(fake.chooseFileCalls.size(), 2u);
    EXPECT_EQ(fake.chooseFileCalls[0], programPath(program() / "Tockwise.exe"));
    EXPECT_EQ(fake.chooseFileCalls[1], existing);
}

TEST_F(DataLocationsTest, CreateDatabaseAtReplacesTheOpenOne) {
    writeSettings();
    writeFileBytes(database(), alarmDatabase("old"));
    ASSERT_EQ(start(), 0);
    const fs::path target = root_ / "new" / "fresh.dat";
    writeFileBytes(target, "whatever was there");
    // A pending timer and two slot numbers that belong to the old file. The same numbers would
    // mean other alarms in the new one, so all three must be cleared by the switch.
    fake.timers[1] = 5000;
    scheduler.lastFoundRecord = 7;
    scheduler.lastExecutedRecord = 8;

    EXPECT_TRUE(createDatabaseAt(programPath(target).c_str()));
    EXPECT_EQ(std::string(dataLocations.databasePath), programPath(target));
    EXPECT_EQ(fs::file_size(target), kNewDatabaseSize);
    EXPECT_EQ(openMarker(), "");
    EXPECT_EQ(fake.timers.count(1), 0u);
    EXPECT_EQ(scheduler.lastFoundRecord, 0);
    EXPECT_EQ(scheduler.lastExecutedRecord, 0);
    // The old database is only closed, not moved or emptied; its bytes must be the same as before
    // the switch.
    EXPECT_EQ(readFileBytes(database()), alarmDatabase("old"));
}

// An open notification holds a slot of the open file: New, Copy and Change
// are refused with a message, every file stays as it was, and the dialogs'
// count is never reset by a reopened file.
TEST_F(DataLocationsTest, SwitchesAreRefusedWhileNotificationsAreOpen) {
    writeSettings();
    writeFileBytes(database(), alarmDatabase("old"));
    ASSERT_EQ(start(), 0);
    const fs::path target = root_ / "new" / "fresh.dat";
    const fs::path other = root_ / "other.dat";
    writeFileBytes(other, alarmDatabase("other"));
    scheduler.lastExecutedRecord = 8;
    // Stands for one open notification. The count is what makes the three switches refuse.
    compactionHold = 1;

    const struct {
        const char* name;
        std::function<bool()> run;
    } switches[] = {
        {"New", [&] { return createDatabaseAt(programPath(target).c_str()); }},
        {"Copy", [] { return moveDatabaseToDataDirectory(); }},
        {"Change", [&] { return loadDatabaseCopy(programPath(other).c_str()); }},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        fake.boxes.clear();
        EXPECT_FALSE(s.run());
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].line1, kSwitchRefusedLine);
        EXPECT_EQ(openMarker(), "old");
        EXPECT_EQ(std::string(dataLocations.databasePath), programPath(database()));
        // Slot 8 still belongs to the file that is open, so a refused switch must leave this
        // number alone, where a successful one sets it to 0.
        EXPECT_EQ(scheduler.lastExecutedRecord, 8) << "the dialog's file is still the open one";
        EXPECT_EQ(compactionHold.load(), 1);
    }
    // The refusal has to come before any work on disk: a check made after creating the file would
    // leave it behind.
    EXPECT_FALSE(fs::exists(target));

    // A file opened meanwhile (the start-up repair, a test) leaves the count
    // alone: it never drops below the dialogs that are open.
    recordFile.file = openFile(recordFile.file, programPath(other).c_str(), true);
    ASSERT_NE(recordFile.file, kNoFile);
    EXPECT_EQ(compactionHold.load(), 1);
    compactionHold = 0;
    fs::create_directories(target.parent_path());
    EXPECT_TRUE(createDatabaseAt(programPath(target).c_str())) << "allowed once they are closed";
}

TEST_F(DataLocationsTest, MoveToTheDataDirectory) {
    const fs::path custom = root_ / "custom" / "alarms.dat";
    struct Case {
        const char* name;
        bool targetExists;
        int answer;
        uint32_t dataDirectoryMode;
        std::string expectMarker;
        bool expectQuestion;
    };
    // The question appears only when the target already exists. The second button does not cancel
    // the move: the existing target is kept and opened, so "target" is expected. The first button
    // overwrites it with the open database.
    const Case cases[] = {
        {"existing, second button", true, BoxSecondButton, DataInUserFolder, "target", true},
        {"existing, first button", true, BoxFirstButton, DataInUserFolder, "source", true},
        {"no target", false, 0, DataInUserFolder, "source", false},
        {"program directory", false, 0, DataInProgramDirectory, "source", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (recordFile.file != kNoFile) closeFile(recordFile.file);
        recordFile.file = kNoFile;
        fs::remove_all(data());
        fs::remove(program() / "sTokAlm.dat");
        fake.boxes.clear();
        fake.boxAnswers.clear();
        writeFileBytes(custom, alarmDatabase("source"));
        writeSettings(LocationCustom, programPath(custom));
        ASSERT_EQ(start(), 0);
        ASSERT_EQ(openMarker(), "source");

        // Changed after the start, so the move has to take its destination from the current
        // setting and not from the directory located earlier.
        settings.dataDirectoryMode = c.dataDirectoryMode;
        const fs::path target =
            (c.dataDirectoryMode == DataInProgramDirectory ? program() : data()) / "sTokAlm.dat";
        if (c.targetExists) writeFileBytes(target, alarmDatabase("target"));
        // An answer of 0 means that no question is expected, so none is queued.
        if (c.answer) fake.boxAnswers.push_back(c.answer);
        fake.timers[1] = 5000;
        scheduler.lastFoundRecord = 3;
        scheduler.lastExecutedRecord = 4;

        moveDatabaseToDataDirectory();
        EXPECT_EQ(std::string(dataLocations.databasePath), programPath(target));
        EXPECT_EQ(openMarker(), c.expectMarker);
        EXPECT_EQ(readFileBytes(target), alarmDatabase(c.expectMarker));
        // The database is copied and not moved in the file system: the source stays intact
        // whichever button was chosen.
        EXPECT_EQ(readFileBytes(custom), alarmDatabase("source"));
        EXPECT_EQ(fake.timers.count(1), 0u);
        EXPECT_EQ(scheduler.lastFoundRecord, 0);
        EXPECT_EQ(scheduler.lastExecutedRecord, 0);
        if (c.expectQuestion) {
            ASSERT_EQ(fake.boxes.size(), 1u);
            EXPECT_EQ(fake.boxes[0].mode, BoxConfirm);
            EXPECT_EQ(fake.boxes[0].line1, "Overwrite existing file?");
            EXPECT_EQ(fake.boxes[0].line3, "Confirm?");
        } else {
            EXPECT_TRUE(fake.boxes.empty());
        }
    }
}

}  // namespace
