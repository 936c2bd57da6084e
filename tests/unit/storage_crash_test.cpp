// Every storage operation is old-or-new: the work is stopped at each of its
// mutating file calls in turn (before the call, and in the middle of a write),
// as a kill would stop it, and the files are then opened as start-up opens
// them. The database opens, and every data file holds exactly its bytes from
// before the operation or from after it. A fork-and-kill run repeats the
// operations on real processes at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "actions/notification.h"
#include "data_files.h"
#include "fake_file_seam.h"
#include "fake_platform.h"
#include "program_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "util/text.h"
#include "util/time_value.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;  // name in the folder -> bytes

// Hours of days in 2025.
TimeValue at(int day, int hour) {
    return (TimeValue{154000} + TimeValue(day)) * kTimeDay + TimeValue(hour) * kTimeHour;
}

// Alarms with texts of different lengths, deleted ones among them, and the
// templates, so that moves, copies and sorts all have something to do.
std::vector<AlarmSpec> someAlarms(int count, int deletedEvery) {
    std::vector<AlarmSpec> alarms;
    for (int i = 0; i < count; ++i) {
        AlarmSpec a;
        a.time = at(i % 9, i % 24);
        a.text = std::string(1 + (i * 7) % 40, static_cast<char>('z' - i % 26)) + std::to_string(i);
        a.repeatType = i % 3 == 0 ? RepeatEvery : NewAlarmDefaults::repeatType;
        if (deletedEvery && i % deletedEvery == 1) a.status = StatusDeleted;
        alarms.push_back(a);
    }
    alarms[2].status = StatusNormalTemplate;
    return alarms;
}

struct Operation {
    const char* name;
    std::vector<AlarmSpec> alarms;
    uint32_t capacity;
    std::function<void()> prepare;  // after start-up, before the files are taken as "old"
    std::function<void()> run;
};

// The editor's save: every field of the record, in one change.
void saveEditedRecord(int32_t slot) {
    RecordChange change;
    writeNumber(slot, FieldRepeatType, RepeatEvery);
    writeNumber(slot, FieldEnabled, 1);
    writeAlarmTime(slot, at(3, 7) + 0x123456789ull);
    for (uint32_t d = 0; d < 7; ++d) writeNumber(slot, weekDayField(d), d % 2);
    writeNumber(slot, FieldRepeatUnit, 2);
    writeNumber(slot, FieldRepeatInterval, 5);
    writeNumber(slot, FieldRepeatSound, 1);
    writeNumber(slot, FieldAction, 3);
    writeNumber(slot, FieldWarnOrCutoff, 30);
    writeText(slot, FieldAlarmText, "edited text of the alarm");
    writeText(slot, FieldTarget, "C:\\edited\\target.exe");
    writeText(slot, FieldRunParameters, "/edited");
    writeNumber(slot, FieldFlags, 9);
    change.commit();
}

std::vector<Operation> operations() {
    const auto plain = someAlarms(40, 5);
    return {
        {"EditorSave", plain, 60, nullptr, [] { saveEditedRecord(4); }},
        {"Add", plain, 60, nullptr, [] { addAlarm(); }},
        {"SnoozeCopy", plain, 60, nullptr, [] { snoozeAlarm(2, 3); }},
        {"Delete", plain, 60, nullptr, [] { deleteRecord(7); }},
        {"Undelete", plain, 60, nullptr, [] { setStatus(6, StatusInUse); }},
        // 49 of 60 in use: the next allocation grows the file first.
        {"AddWithGrowth", someAlarms(49, 0), 60, nullptr, [] { addAlarm(); }},
        {"Growth", plain, 60, nullptr, [] { growFile(); }},
        {"Compaction", plain, 60, nullptr, [] { compactFile(); }},
        // Every other slot free: the compaction rewrites most of the file, so
        // it writes the new file beside the database and moves it over.
        {"CompactionBeside", someAlarms(50, 2), 60, nullptr, [] { compactFile(); }},
        // The same at an allocation, with the shrink and the new alarm's
        // fields written into the new file.
        {"AddCompactingBeside", someAlarms(60, 2), 70, nullptr, [] { addAlarm(); }},
        // 21 of 70 in use: compaction, then ten slots fewer.
        {"Shrink", someAlarms(30, 3), 70, nullptr, [] { balanceLoad(); }},
        {"Sort", someAlarms(40, 0), 60, nullptr, [] { sortByField(FieldAlarmText); }},
        {"SortWithGaps", plain, 60, nullptr, [] { sortByField(FieldAlarmText); }},
        {"SortWithGapsBeside", someAlarms(50, 2), 60, nullptr, [] { sortByField(FieldAlarmText); }},
        // A change that has written in place already stays there for the sort.
        {"EditThenSort", someAlarms(40, 0), 60, nullptr,
         [] {
             RecordChange change;
             writeText(5, FieldAlarmText, "edited before the sort");
             sortByField(FieldAlarmText);
             change.commit();
         }},
        {"SettingsSave", plain, 60, [] { settings.alarmsEnabled = 0; },
         [] { saveSettings(false); }},
        {"Backups", plain, 60, nullptr, [] { backupDataFiles(); }},
        {"ExitCopy", plain, 60,
         [] {
             settings.databaseLocationMode = LocationCopyToAtShutdown;
             copyText((std::string(dataLocations.dataDirectory) + "copies\\Alarms.dat").c_str(),
                      settings.alarmDatabasePath);
         },
         [] { saveSettings(true); }},
    };
}

// Every file in now as it was in old or as it is in after.
void expectOldOrNew(const Files& old, const Files& after, const Files& now) {
    for (const auto& [name, bytes] : now) {
        const auto was = old.find(name), becomes = after.find(name);
        EXPECT_TRUE((was != old.end() && was->second == bytes) ||
                    (becomes != after.end() && becomes->second == bytes))
            << name << " is neither old nor new";
    }
}

bool isScratch(const std::string& name) {
    // What a stopped save or copy may leave beside its target: never read.
    for (const char* end : {".new", ".copy-tmp", " New"})
        if (name.size() > std::string(end).size() &&
            name.compare(name.size() - std::string(end).size(), std::string::npos, end) == 0)
            return true;
    return false;
}

class StorageCrashTest : public ::testing::Test {
  protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override {
        closeSeamHandles();
        recordFile.file = kNoFile;
        resetProgramState();
    }

    fs::path data() const { return root_ / "appdata" / "Brellin" / "Tockwise"; }

    // The folder as a fresh install with these alarms and settings.
    void lay(const Operation& op) {
        std::error_code error;
        fs::remove_all(root_ / "appdata", error);
        fs::create_directories(data() / "copies");
        fs::create_directories(root_ / "program");
        ASSERT_TRUE(makeAlarmDatabase((data() / "sTokAlm.dat").string(), op.alarms, op.capacity));
        Settings record{};
        record.alarmsEnabled = 1;
        ASSERT_TRUE(makeSettingsFile((data() / "dTokAlm.dat").string(), record));
    }

    // Start-up as the program runs it.
    void start() {
        resetProgramState();
        fake.programPath = programPath(root_ / "program" / "Tockwise.exe");
        fake.appDataFolder = programPath(root_ / "appdata");
        locateDirectories(true);
        startupDatabase(false);
    }

    // The process is gone: its handles with it, nothing of its memory stays.
    void kill() {
        closeSeamHandles();
        recordFile.file = kNoFile;
        resetFileSeam();
    }

    Files files() const {
        Files out;
        for (const auto& entry : fs::recursive_directory_iterator(data())) {
            if (!entry.is_regular_file()) continue;
            const std::string name = fs::relative(entry.path(), data()).string();
            if (!isScratch(name)) out[name] = readFileBytes(entry.path().string()).value_or("?");
        }
        return out;
    }

    // Runs op from a fresh folder, stopped at mutating call stopAt (0: not
    // stopped) and with call failAt refused (0: none); returns the files
    // before it and the mutating calls it made.
    Files runStopped(const Operation& op, int stopAt, int tornPerMille, int* calls,
                     std::chrono::microseconds* took = nullptr, int failAt = 0) {
        lay(op);
        start();
        if (op.prepare) op.prepare();
        Files before = files();
        resetFileSeam();
        fileSeam.stopAt = stopAt;
        fileSeam.tornPerMille = tornPerMille;
        fileSeam.failAt = failAt;
        const auto begin = std::chrono::steady_clock::now();
        op.run();
        if (took)
            *took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - begin);
        if (calls) *calls = fileSeam.calls;
        kill();
        return before;
    }

    // Runs op from a fresh folder to its end with the seam's log on.
    void runLogged(const Operation& op) {
        lay(op);
        start();
        if (op.prepare) op.prepare();
        resetFileSeam();
        fileSeam.logging = true;
        op.run();
    }

    TempDirectory tmp_{"tockwise-crash"};
    const fs::path root_{tmp_.host()};
};

// The table: every operation x every mutating call at which it can stop x a
// stop before the call or half way through a write.
TEST_F(StorageCrashTest, EveryStopLeavesTheOldOrTheNewFiles) {
    int cases = 0;
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        int calls = 0;
        const Files old = runStopped(op, 0, 0, &calls);
        start();
        ASSERT_NE(recordFile.file, kNoFile);
        ASSERT_TRUE(fake.boxes.empty());
        const Files after = files();
        ASSERT_NE(old, after) << "the operation changed nothing";
        kill();

        for (int stop = 1; stop <= calls; ++stop) {
            for (int torn : {0, 500}) {
                SCOPED_TRACE("stopped at call " + std::to_string(stop) +
                             (torn ? ", half written" : ""));
                runStopped(op, stop, torn, nullptr);
                start();
                ++cases;
                EXPECT_NE(recordFile.file, kNoFile);
                EXPECT_TRUE(fake.boxes.empty()) << fake.boxes.front().line1;
                const Files now = files();
                for (const auto& [name, bytes] : now) {
                    const auto was = old.find(name), becomes = after.find(name);
                    const bool asOld = was != old.end() && was->second == bytes;
                    const bool asNew = becomes != after.end() && becomes->second == bytes;
                    EXPECT_TRUE(asOld || asNew) << name << " is neither old nor new";
                }
                for (const auto& [name, bytes] : old) {
                    if (!now.count(name)) {
                        EXPECT_FALSE(after.count(name)) << name << " is gone";
                    }
                }
                kill();
            }
        }
    }
    std::printf("crash table: %zu operations, %d stops\n", operations().size(), cases);
}

// A write that fails (a full disk) and the work that goes on after it: the
// change is undone in the running program, so the files hold the old or the
// new bytes without a restart, and no journal is left behind.
TEST_F(StorageCrashTest, OneFailedCallLeavesTheOldOrTheNewFilesWithoutARestart) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        int calls = 0;
        const Files old = runStopped(op, 0, 0, &calls);
        start();
        const Files after = files();
        kill();
        for (int failing = 1; failing <= calls; ++failing) {
            SCOPED_TRACE("call " + std::to_string(failing) + " failed");
            lay(op);
            start();
            if (op.prepare) op.prepare();
            resetFileSeam();
            fileSeam.stopAt = failing;
            fileSeam.failOnce = true;
            fileSeam.tornPerMille = 500;
            op.run();
            resetFileSeam();
            Files now = files();
            // A journal that could not be deleted is left empty.
            const auto journal = now.find("sTokAlm.dat Journal");
            if (journal != now.end()) {
                EXPECT_EQ(journal->second, "");
                now.erase(journal);
            }
            for (const auto& [name, bytes] : now) {
                const auto was = old.find(name), becomes = after.find(name);
                EXPECT_TRUE((was != old.end() && was->second == bytes) ||
                            (becomes != after.end() && becomes->second == bytes))
                    << name << " is neither old nor new";
            }
            kill();
        }
    }
}

// A kill is not the only stop: a power cut loses what was not flushed. The
// journal must be on disk before the database changes in place, the
// database before the journal goes, and a new file written beside the
// database before it is moved over it.
TEST_F(StorageCrashTest, JournalIsFlushedBeforeTheDatabaseChangesAndDeletedAfterItsFlush) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        runLogged(op);
        const std::string db = dataLocations.databasePath, journal = db + " Journal";
        const std::string building = db + " New";
        bool journalFlushed = false, databaseWritten = false, databaseFlushed = false;
        bool buildingFlushed = false;
        for (const SeamEvent& e : fileSeam.log) {
            if (e.path == building && e.call == SeamCall::Write) buildingFlushed = false;
            if (e.path == building && e.call == SeamCall::Flush) buildingFlushed = true;
            if (e.path == db && e.call == SeamCall::Replace) {
                EXPECT_TRUE(buildingFlushed) << "the new file replaced the database unflushed";
                databaseWritten = true;
                databaseFlushed = true;
            }
            if (e.path == journal && e.call == SeamCall::Write) journalFlushed = false;
            if (e.path == journal && e.call == SeamCall::Flush) journalFlushed = true;
            if (e.path == db && (e.call == SeamCall::Write || e.call == SeamCall::Truncate)) {
                EXPECT_TRUE(journalFlushed)
                    << "the database changed before its journal was on disk";
                databaseWritten = true;
                databaseFlushed = false;
            }
            if (e.path == db && e.call == SeamCall::Flush) databaseFlushed = true;
            if (e.path == journal && e.call == SeamCall::Delete) {
                EXPECT_TRUE(databaseFlushed) << "the journal went before the database was on disk";
                journalFlushed = false;
            }
        }
        // Copies and saves are made beside their targets and flushed there.
        if (databaseWritten) {
            EXPECT_TRUE(databaseFlushed);
        }
        EXPECT_FALSE(fs::exists(hostPath(journal)));
        EXPECT_FALSE(fs::exists(hostPath(building)));
        kill();
    }
}

// A new file written beside the database whose move over it is refused
// (another program holds the database open) is copied in place under the
// journal instead: a stop at any call after the refusal still leaves the
// old or the new files.
TEST_F(StorageCrashTest, ARefusedMoveAndAStopAfterItLeaveTheOldOrTheNewFiles) {
    int cases = 0;
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        runLogged(op);
        int call = 0, moveAt = 0;
        for (const SeamEvent& e : fileSeam.log) {
            if (e.call == SeamCall::Flush) continue;
            ++call;
            if (e.call == SeamCall::Replace && e.path == dataLocations.databasePath) moveAt = call;
        }
        kill();
        if (moveAt == 0) continue;
        const Files old = runStopped(op, 0, 0, nullptr);
        start();
        const Files after = files();
        kill();
        int calls = 0;
        runStopped(op, 0, 0, &calls, nullptr, moveAt);
        start();
        expectOldOrNew(old, after, files());
        EXPECT_EQ(files(), after) << "the refused move was not made good in place";
        kill();
        for (int stop = moveAt + 1; stop <= calls; ++stop) {
            for (int torn : {0, 500}) {
                SCOPED_TRACE("stopped at call " + std::to_string(stop) +
                             (torn ? ", half written" : ""));
                runStopped(op, stop, torn, nullptr, nullptr, moveAt);
                start();
                ++cases;
                EXPECT_NE(recordFile.file, kNoFile);
                expectOldOrNew(old, after, files());
                kill();
            }
        }
    }
    EXPECT_GT(cases, 0) << "no operation moved a new file over the database";
}

// A journal cut short, or one whose bytes do not match its checksum, was
// never followed by a change of the database: it is ignored and removed.
TEST_F(StorageCrashTest, TornOrForeignJournalIsIgnored) {
    const Operation op = operations()[7];  // Compaction
    lay(op);
    start();
    const std::string db = (data() / "sTokAlm.dat").string();
    const std::string original = readFileBytes(db).value();
    // A journal for a compaction, stopped before the database was touched.
    resetFileSeam();
    fileSeam.stopAt = 3;  // create, the segment, then the first database write
    compactFile();
    kill();
    const std::string journal = db + " Journal";
    const std::string kept = readFileBytes(journal).value();
    ASSERT_GT(kept.size(), 24u);
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"cut short", kept.substr(0, kept.size() - 5)},
        {"one byte changed", kept.substr(0, 30) + char(kept[30] ^ 1) + kept.substr(31)},
        {"not a journal", std::string(kept.size(), 'x')},
        {"empty", ""},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        writeFileBytes(db, original);
        writeFileBytes(journal, d.bytes);
        start();
        EXPECT_NE(recordFile.file, kNoFile);
        EXPECT_EQ(readFileBytes(db).value(), original);
        EXPECT_FALSE(fs::exists(journal));
        kill();
    }
}

// The same operations in a child process killed at a random moment; the
// parent then starts as the program does. Bounded in time, not in kills.
TEST_F(StorageCrashTest, ForkAndKillAtRandomMomentsLeavesTheOldOrTheNewFiles) {
    std::mt19937 random(20261221);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int kills = 0;
    const std::vector<Operation> ops = operations();
    for (size_t round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
        const Operation& op = ops[round % ops.size()];
        SCOPED_TRACE(op.name);
        // The new files, from a run to the end, and how long it takes.
        std::chrono::microseconds took{};
        fileSeam.realFlush = true;
        runStopped(op, 0, 0, nullptr, &took);
        start();
        const Files after = files();
        kill();

        lay(op);
        start();
        if (op.prepare) op.prepare();
        const Files old = files();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            op.run();
            _exit(0);
        }
        // From before the child starts the operation to after it is done.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (2 * took.count() + 200)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        kills += WIFSIGNALED(status);
        fileSeam.realFlush = false;
        kill();
        start();
        EXPECT_NE(recordFile.file, kNoFile);
        EXPECT_TRUE(fake.boxes.empty());
        expectOldOrNew(old, after, files());
        kill();
    }
    std::printf("fork and kill: %d killed mid-operation\n", kills);
}

}  // namespace
