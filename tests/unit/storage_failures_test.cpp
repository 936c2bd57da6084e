// What start-up and the user's changes do when files cannot be written or
// are not what they claim: a full disk (a file-size limit on this process
// stands in for it), read-only databases, and "/b=" naming a file that is not
// an alarm database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_files.h"
#include "fake_platform.h"
#include "platform/file.h"
#include "program_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "util/error_trace.h"
#include "util/text.h"
#include "util/user_interface.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kNewDatabaseSize = 8994;

// No file of this process may grow past the given size while it lives: writes
// beyond it fail as on a full disk (EFBIG; the signal is ignored meanwhile).
class DiskFull {
  public:
    explicit DiskFull(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFull() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, previous_);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

  private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
};

std::vector<AlarmSpec> alarms(size_t count) {
    std::vector<AlarmSpec> list;
    for (size_t i = 0; i < count; ++i) {
        AlarmSpec alarm = zeroAlarm();
        alarm.text = "alarm " + std::to_string(i);
        list.push_back(alarm);
    }
    return list;
}

class StorageFailureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(tmp_.ok());
        fs::create_directories(program());
        fs::create_directories(data());
        fake.programPath = programPath(program() / "Tockwise.exe");
        fake.appDataFolder = programPath(root_ / "appdata");
        Settings record{};
        record.trayTipMode = 1;
        makeSettingsFile(data() / "dTokAlm.dat", record);
    }

    void TearDown() override {
        resetProgramState();
        // Read-only files would outlive the scratch directory otherwise.
        for (auto& entry : fs::recursive_directory_iterator(root_))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }

    fs::path program() const { return root_ / "program"; }
    fs::path data() const { return root_ / "appdata" / "Brellin" / "Tockwise"; }
    fs::path database() const { return data() / "sTokAlm.dat"; }
    fs::path kept(const fs::path& p) const { return fs::path(p.string() + " Unreadable"); }

    int start(const fs::path& explicitDatabase = {}) {
        locateDirectories(true);
        if (!explicitDatabase.empty())
            copyText(programPath(explicitDatabase).c_str(), dataLocations.databasePath);
        return startupDatabase(!explicitDatabase.empty());
    }

    static void makeReadOnly(const fs::path& p) {
        fs::permissions(p,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    TempDirectory tmp_{"tockwise-failures"};
    const fs::path root_{tmp_.host()};
};

// A database that can be read is used, whatever else is wrong with where it
// lies; only changes are refused, each with a message.
TEST_F(StorageFailureTest, ReadOnlyDatabaseOpensReadOnlyAndRefusesChanges) {
    const fs::path chosen = root_ / "shared" / "team.dat";
    struct Case {
        const char* name;
        fs::path file;
        bool explicitPath;
    };
    const Case cases[] = {
        {"the data directory's database", database(), false},
        {"named with /b=", chosen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        fake.programPath = programPath(program() / "Tockwise.exe");
        fake.appDataFolder = programPath(root_ / "appdata");
        ASSERT_TRUE(makeAlarmDatabase(c.file, alarms(10)));
        const auto before = readFileBytes(c.file);
        makeReadOnly(c.file);

        EXPECT_EQ(start(c.explicitPath ? c.file : fs::path()), 0);
        ASSERT_NE(recordFile.file, kNoFile);
        EXPECT_TRUE(dataLocations.databaseReadOnly);
        EXPECT_EQ(std::string(dataLocations.databasePath), programPath(c.file));
        EXPECT_EQ(textOf(3, FieldAlarmText), "alarm 3");
        EXPECT_FALSE(fs::exists(kept(c.file)));
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].line1, "The alarm file is read-only:");
        EXPECT_EQ(fake.boxes[0].line2, programPath(c.file));

        // Full, so an add would grow the file: refused before anything is tried.
        EXPECT_EQ(addAlarm(), -1);
        ASSERT_EQ(fake.boxes.size(), 2u);
        EXPECT_EQ(fake.boxes[1].line3, "Alarms ring as set, but changes cannot be saved.");
        EXPECT_FALSE(beginUserChange());
        EXPECT_FALSE(DatabaseBusy.load());
        // The engine itself stores nothing either.
        EXPECT_EQ(deleteRecord(2), 0);
        EXPECT_EQ(writeText(2, FieldAlarmText, "changed"), 0);
        EXPECT_EQ(readFileBytes(c.file), before);
        closeFile(recordFile.file);
        fs::permissions(c.file, fs::perms::owner_write, fs::perm_options::add);
        fs::remove(c.file);
    }
}

// "/b=" naming something that is not an alarm database: it stays exactly as
// it was, the user is told, and the usual database is used.
TEST_F(StorageFailureTest, ExplicitFileThatIsNotADatabaseIsLeftAlone) {
    ASSERT_TRUE(makeAlarmDatabase(database(), alarms(3)));
    std::string damaged = alarmDatabaseBytes(alarms(3));
    putWord(damaged, kCapacityOffset, 900);  // more slots than the file holds
    struct Case {
        const char* name;
        fs::path file;
        std::string bytes;  // empty: a folder
    };
    const Case cases[] = {
        {"a text file", root_ / "notes.txt", "buy milk\r\n"},
        {"the settings file", data() / "dTokAlm.dat", *readFileBytes(data() / "dTokAlm.dat")},
        {"a damaged database", root_ / "damaged.dat", damaged},
        {"a folder", root_ / "folder.dat", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        fake.programPath = programPath(program() / "Tockwise.exe");
        fake.appDataFolder = programPath(root_ / "appdata");
        if (c.bytes.empty())
            fs::create_directories(c.file);
        else
            writeFileBytes(c.file, c.bytes);

        EXPECT_EQ(start(c.file), 0);
        if (c.bytes.empty())
            EXPECT_TRUE(fs::is_directory(c.file));
        else
            EXPECT_EQ(readFileBytes(c.file), c.bytes);
        EXPECT_FALSE(fs::exists(kept(c.file)));
        EXPECT_EQ(std::string(dataLocations.databasePath), programPath(database()));
        ASSERT_NE(recordFile.file, kNoFile);
        EXPECT_EQ(textOf(2, FieldAlarmText), "alarm 2");
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].line1, "Not an alarm file, left as it is:");
        EXPECT_EQ(fake.boxes[0].line2, programPath(c.file));
        EXPECT_EQ(fake.boxes[0].line3, "Tockwise uses its usual alarm file.");
    }
    // "/b=" naming the usual database itself is the ordinary start: an
    // unreadable one is kept aside and said once, as without the switch.
    resetProgramState();
    fake.programPath = programPath(program() / "Tockwise.exe");
    fake.appDataFolder = programPath(root_ / "appdata");
    writeFileBytes(database(), "garbage");
    EXPECT_EQ(start(database()), 0);
    EXPECT_EQ(readFileBytes(kept(database())), "garbage");
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].line1, "AlarmFile is corrupted.");
    EXPECT_EQ(fs::file_size(database()), kNewDatabaseSize);

    // A name that nothing has yet is a new database, as before.
    resetProgramState();
    fake.programPath = programPath(program() / "Tockwise.exe");
    fake.appDataFolder = programPath(root_ / "appdata");
    EXPECT_EQ(start(root_ / "new.dat"), 0);
    EXPECT_EQ(fs::file_size(root_ / "new.dat"), kNewDatabaseSize);
    EXPECT_TRUE(fake.boxes.empty());
}

// Growth on a full disk: the add that needs it fails and is said, the
// capacity stays, and the file still opens as it was.
TEST_F(StorageFailureTest, GrowthOnAFullDiskKeepsTheCapacityAndReportsTheAdd) {
    ASSERT_TRUE(openAlarmDatabase(database(), alarms(9)));
    const uintmax_t size = fs::file_size(database());
    const auto before = readFileBytes(database());
    {
        DiskFull full(size);
        // 9 of 10 in use: the allocation grows the file first.
        EXPECT_EQ(addAlarm(), -1);
        EXPECT_EQ(recordFile.capacity, 10u);
        EXPECT_STREQ(errorTrace.codes, "0");
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].line1, "The change could not be saved in:");
        EXPECT_EQ(fake.boxes[0].line2, programPath(database()));
        EXPECT_FALSE(DatabaseBusy.load());
    }
    EXPECT_EQ(readFileBytes(database()), before);
    closeFile(recordFile.file);
    ASSERT_TRUE(openDatabase());
    EXPECT_EQ(recordFile.capacity, 10u);
    EXPECT_EQ(countRecords(), 9);
    EXPECT_EQ(textOf(8, FieldAlarmText), "alarm 8");
    // With room again the same add grows the file.
    EXPECT_EQ(addAlarm(), 9);
    EXPECT_EQ(recordFile.capacity, 20u);
}

// A failed write of a change is said; one that went through is not.
TEST_F(StorageFailureTest, FailedWritesOfAChangeAreReported) {
    ASSERT_TRUE(makeAlarmDatabase(database(), alarms(2)));
    copyText(programPath(database()).c_str(), dataLocations.databasePath);
    ASSERT_NE(openFile(kNoFile, dataLocations.databasePath, true), kNoFile);
    ASSERT_TRUE(beginUserChange());
    EXPECT_NE(writeText(1, FieldAlarmText, "stored"), 0);
    EXPECT_TRUE(endUserChange());
    EXPECT_TRUE(fake.boxes.empty());

    // The same calls on a handle that cannot write.
    ASSERT_NE(openFile(kNoFile, dataLocations.databasePath, false), kNoFile);
    ASSERT_TRUE(beginUserChange());
    EXPECT_EQ(writeText(1, FieldAlarmText, "lost"), 0);
    EXPECT_EQ(writeNumber(1, FieldEnabled, 0), 0);
    EXPECT_EQ(setStatus(1, StatusDeleted), 0);
    EXPECT_EQ(copyRecord(0, 1), 0);
    EXPECT_EQ(allocateRecord(), -1);
    EXPECT_FALSE(endUserChange());
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].line3, "The disk may be full or the file may be read-only.");
    EXPECT_EQ(textOf(1, FieldAlarmText), "stored");
    // Told once: the failure is forgotten with the message.
    EXPECT_TRUE(endUserChange());
}

// A new database that the disk cannot hold leaves no cut file behind, and an
// unreadable file kept aside for it goes back to its own name.
TEST_F(StorageFailureTest, DatabaseThatCannotBeCreatedLeavesNoCutFile) {
    const std::string garbage = "NOT A DATABASE";
    struct Case {
        const char* name;
        bool unreadableThere;
    };
    for (const Case& c : {Case{"nothing there", false}, Case{"an unreadable file there", true}}) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        fake.programPath = programPath(program() / "Tockwise.exe");
        fake.appDataFolder = programPath(root_ / "appdata");
        fs::remove(database());
        if (c.unreadableThere) writeFileBytes(database(), garbage);
        {
            DiskFull full(4096);
            EXPECT_EQ(start(), 0);
        }
        EXPECT_EQ(recordFile.file, kNoFile);
        if (c.unreadableThere)
            EXPECT_EQ(readFileBytes(database()), garbage);
        else
            EXPECT_FALSE(fs::exists(database()));
        EXPECT_FALSE(fs::exists(kept(database())));
        ASSERT_EQ(fake.boxes.size(), 1u);
        EXPECT_EQ(fake.boxes[0].line2, "Unable to open or create Database");
    }
}

// The settings save on a full disk keeps the old file and says so.
TEST_F(StorageFailureTest, SettingsSaveOnAFullDiskKeepsTheOldFile) {
    locateDirectories(true);
    const auto before = readFileBytes(data() / "dTokAlm.dat");
    settings.trayTipMode = 0;
    {
        DiskFull full(1000);
        EXPECT_FALSE(saveSettings(true));
        saveSettingsOrSay(true);
    }
    EXPECT_EQ(readFileBytes(data() / "dTokAlm.dat"), before);
    EXPECT_FALSE(fs::exists(data() / "dTokAlm.dat.new"));
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].line1, "The settings could not be saved in:");

    // At exit in "Copy to this file at shutdown" a failed copy is said too.
    settings.databaseLocationMode = LocationCopyToAtShutdown;
    copyText(programPath(root_ / "missing" / "copy.dat").c_str(), settings.alarmDatabasePath);
    copyText(programPath(database()).c_str(), dataLocations.databasePath);
    ASSERT_TRUE(makeAlarmDatabase(database(), alarms(1)));
    EXPECT_FALSE(saveSettings(true));
    EXPECT_TRUE(saveSettings(false));
}

}  // namespace
