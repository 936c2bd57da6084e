/*
 * Checks how alarm records are created, filled with defaults, copied from templates and described
 * by name, against a real database file in a temporary directory. Each test starts from reset
 * global state; most then call createAlarmSchema and drive addAlarm, addInstantAlarm or copyAlarm,
 * reading the result back through the record functions. These share the globals recordFile,
 * settings, editorTarget and DatabaseBusy, so a test that builds several databases closes the file
 * at the end of each round. Slot numbers matter throughout: a new database already uses slot 0,
 * and allocation may reuse a slot or move records.
 */
#include "storage/alarm_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "data_files.h"
#include "fake_platform.h"
#include "program_state.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "util/error_trace.h"

namespace {

// Uses EXPECT rather than ASSERT because ASSERT macros work only in functions returning void. A
// failed conversion therefore marks the test as failed and still returns a value.
TimeValue timeOf(CivilTime civil) {
    TimeValue t = 0;
    EXPECT_TRUE(civilToTime(civil, &t));
    return t;
}

class AlarmRecordTest : public ::testing::Test {
  protected:
    // The reset comes first, since it would otherwise undo the settings and path set after it.
    // Rounding to whole minutes is switched on here; a test that needs seconds kept turns it off
    // itself.
    void SetUp() override {
        resetProgramState();
        settings.zeroSeconds = 1;
        ASSERT_TRUE(tmp.ok());
        // Two forms of one path: databasePath is the host's, for std::filesystem, while
        // dataLocations gets the form programPath makes for the code under test.
        databasePath = tmp.host() + "sTokAlm.dat";
        std::snprintf(dataLocations.databasePath, sizeof dataLocations.databasePath, "%s",
                      programPath(databasePath).c_str());
    }
    // Runs before the fixture's members are destroyed, so the globals are reset while tmp still
    // exists.
    void TearDown() override { resetProgramState(); }

    TempDirectory tmp{"tockwise-alarms"};
    std::string databasePath;
};

TEST_F(AlarmRecordTest, NewDatabaseHoldsOneAllZeroAlarm) {
    ASSERT_TRUE(createAlarmSchema());
    // Ten slots of 754 bytes make 7540, which leaves 1454 of the 8994 bytes for what is not a
    // slot.
    EXPECT_EQ(std::filesystem::file_size(databasePath), 8994u);
    EXPECT_EQ(recordFile.recordSize, 754u);
    EXPECT_EQ(recordFile.capacity, 10u);
    EXPECT_EQ(countRecords(), 1);
    EXPECT_EQ(getStatus(0), StatusInUse);
    // Field numbers start at 1, so the loop includes kAlarmFieldCount itself.
    for (uint32_t field = 1; field <= kAlarmFieldCount; ++field) {
        SCOPED_TRACE(field);
        // readField returns the field's type and leaves the value in shared storage: slotValue()
        // for a number, recordFile.textSlot for text. The value has to be checked before the next
        // read.
        EXPECT_EQ(readField(0, field), alarmFieldType(field));
        if (alarmFieldType(field) == kTypeNumber)
            EXPECT_EQ(slotValue(), 0u);
        else
            EXPECT_STREQ(recordFile.textSlot, "");
    }

    // The file reopens as the same layout.
    closeFile(recordFile.file);
    ASSERT_NE(openFile(kNoFile, dataLocations.databasePath, true), kNoFile);
    EXPECT_EQ(recordFile.recordSize, 754u);
    EXPECT_EQ(recordFile.fieldCount, kAlarmFieldCount);
}

TEST_F(AlarmRecordTest, SchemaCannotBeCreatedWhereNoDirectoryIs) {
    // Replaces the path from SetUp. Nothing creates the "missing" directory, so the file has no
    // place to go and the call must return false.
    std::snprintf(dataLocations.databasePath, sizeof dataLocations.databasePath, "%s",
                  programPath(tmp.host() + "missing/sTokAlm.dat").c_str());
    EXPECT_FALSE(createAlarmSchema());
}

TEST_F(AlarmRecordTest, NewAlarmWithoutTemplateOpensBlankAndGetsTheDefaults) {
    ASSERT_TRUE(createAlarmSchema());
    int32_t slot = addAlarm();
    // Slot 0 is taken by the all-zero alarm that comes with the schema, so the first added alarm
    // gets slot 1.
    ASSERT_EQ(slot, 1);
    EXPECT_EQ(editorTarget.mode, NewBlank);
    EXPECT_EQ(getStatus(slot), StatusInUse);
    EXPECT_FALSE(DatabaseBusy.load());

    // What the editor stores for a blank new alarm.
    writeText(slot, FieldAlarmText, "left over from a deleted alarm");
    // Text and a week day are made wrong on purpose. addAlarm has already stored defaults, so
    // without this the checks below could pass even if writeNewAlarmDefaults cleared nothing.
    writeNumber(slot, weekDayField(3), 1);
    // The day is the fourth member and the third stays 0: this is 2 January 2027, 06:30.
    const TimeValue when = timeOf({2027, 1, 0, 2, 6, 30, 0, 0});
    writeNewAlarmDefaults(slot, when);
    EXPECT_EQ(readNumber(slot, FieldRepeatType), RepeatJustOnce);
    EXPECT_EQ(readNumber(slot, FieldEnabled), 1u);
    EXPECT_EQ(readAlarmTime(slot), when);
    EXPECT_EQ(readNumber(slot, FieldRepeatInterval), 10u);
    EXPECT_EQ(readNumber(slot, FieldRepeatUnit), UnitSeconds);
    EXPECT_EQ(readNumber(slot, FieldAction), ActionPlayWaveFile);
    EXPECT_EQ(readNumber(slot, FieldFlags), 0u);
    EXPECT_EQ(readNumber(slot, FieldRepeatSound), 1u);
    EXPECT_EQ(readNumber(slot, FieldWarnOrCutoff), 0u);
    for (uint32_t day = 0; day < 7; ++day) EXPECT_EQ(readNumber(slot, weekDayField(day)), 0u);
    EXPECT_EQ(textOf(slot, FieldAlarmText), "");
    EXPECT_EQ(textOf(slot, FieldTarget), "");
    EXPECT_EQ(textOf(slot, FieldRunParameters), "");
}

TEST_F(AlarmRecordTest, NewAlarmCopiesTheNormalTemplate) {
    struct Case {
        uint32_t zeroSeconds;
        TimeValue expectedTime;
    };
    fake.now = CivilTime{2026, 12, 0, 20, 9, 5, 3, 120};
    // At 09:05:03.120, zeroSeconds 1 gives the new alarm 09:05:00.000, while 0 keeps seconds and
    // milliseconds.
    const Case cases[] = {
        {1, timeOf({2026, 12, 0, 20, 9, 5, 0, 0})},
        {0, timeOf({2026, 12, 0, 20, 9, 5, 3, 120})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zeroSeconds);
        // Each round creates the database again at the same path. It must start afresh, or the new
        // alarm would not land in slot 3 both times.
        ASSERT_TRUE(createAlarmSchema());
        // The instant template gets slot 1, ahead of the normal one in slot 2, so a search that
        // took the first template of either kind would copy the wrong text.
        int32_t instantTemplate = allocateRecord();
        setStatus(instantTemplate, StatusInstantTemplate);
        writeText(instantTemplate, FieldAlarmText, "instant");
        int32_t normalTemplate = allocateRecord();
        setStatus(normalTemplate, StatusNormalTemplate);
        writeText(normalTemplate, FieldAlarmText, "Water the plants");
        writeText(normalTemplate, FieldTarget, "C:\\Tools\\remind.exe");
        writeNumber(normalTemplate, FieldAction, ActionRunFile);
        writeNumber(normalTemplate, FieldFlags, AlarmFlags::Log | AlarmFlags::Casual);
        writeNumber(normalTemplate, FieldEnabled, 1);
        // A time far from now, to show that the copy takes the current time while the template
        // keeps its own.
        writeAlarmTime(normalTemplate, 12345);
        settings.zeroSeconds = c.zeroSeconds;

        int32_t slot = addAlarm();
        ASSERT_EQ(slot, 3);
        EXPECT_EQ(editorTarget.mode, NewFromTemplate);
        EXPECT_EQ(getStatus(slot), StatusInUse);
        EXPECT_EQ(getStatus(normalTemplate), StatusNormalTemplate);
        EXPECT_EQ(textOf(slot, FieldAlarmText), "Water the plants");
        EXPECT_EQ(textOf(slot, FieldTarget), "C:\\Tools\\remind.exe");
        EXPECT_EQ(readNumber(slot, FieldAction), ActionRunFile);
        EXPECT_EQ(readNumber(slot, FieldFlags), AlarmFlags::Log | AlarmFlags::Casual);
        EXPECT_EQ(readAlarmTime(slot), c.expectedTime);
        EXPECT_EQ(readAlarmTime(normalTemplate), 12345u);
        EXPECT_FALSE(DatabaseBusy.load());
        closeFile(recordFile.file);
    }
}

// Allocating can compact the file; the template is copied from where it is
// afterwards, not from where it was.
TEST_F(AlarmRecordTest, NewAlarmCopiesTheTemplateEvenWhenAllocationMovesIt) {
    ASSERT_TRUE(createAlarmSchema());
    int32_t deleted = allocateRecord();
    int32_t normalTemplate = allocateRecord();
    int32_t other = allocateRecord();
    ASSERT_EQ(other, 3);
    // Leaves a gap in slot 1, below the template in slot 2, so that compaction has a reason to
    // move the template.
    deleteRecord(deleted);
    setStatus(normalTemplate, StatusNormalTemplate);
    writeText(normalTemplate, FieldAlarmText, "from the template");
    writeText(other, FieldAlarmText, "another alarm");
    // Each call adds ten slots, 10 + 5 * 10 = 60, with only slots 0, 2 and 3 still occupied.
    for (int i = 0; i < 5; ++i) growFile();  // 60 slots, far below 70 % in use
    ASSERT_EQ(recordFile.capacity, 60u);

    int32_t slot = addAlarm();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(recordFile.capacity, 50u);  // it did compact and shrink
    EXPECT_EQ(editorTarget.mode, NewFromTemplate);
    EXPECT_EQ(textOf(slot, FieldAlarmText), "from the template");
    EXPECT_EQ(getStatus(slot), StatusInUse);
}

// A reused slot never shows its old alarm: without a template the defaults
// are in the record as soon as it is allocated, before any editor opens.
TEST_F(AlarmRecordTest, NewAlarmsWithoutTemplateHoldTheDefaultsFromTheStart) {
    // Due is 07:15 and now is 06:00, so the expected times tell the two calls apart: addAlarm uses
    // the clock, addInstantAlarm the time it is given.
    const TimeValue due = timeOf({2027, 3, 0, 4, 7, 15, 0, 0});
    fake.now = CivilTime{2027, 3, 0, 4, 6, 0, 0, 0};
    struct Case {
        const char* name;
        int32_t (*add)(TimeValue due);
        EditorMode mode;
        TimeValue time;
    };
    const Case cases[] = {
        {"Add", [](TimeValue) { return addAlarm(); }, NewBlank,
         timeOf({2027, 3, 0, 4, 6, 0, 0, 0})},
        {"Instant", addInstantAlarm, InstantBlank, due},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(createAlarmSchema());
        const int32_t old = allocateRecord();
        writeText(old, FieldAlarmText, "left over from a deleted alarm");
        // The leftovers differ from the defaults checked below, so a value that survives in the
        // reused slot is noticed.
        writeNumber(old, FieldAction, ActionShutdown);
        writeNumber(old, weekDayField(2), 1);
        writeNumber(old, FieldRepeatType, RepeatSelectedDays);
        writeAlarmTime(old, 777);
        deleteRecord(old);

        const int32_t slot = c.add(due);
        // Must be the very slot just deleted; in another one the checks for leftovers would prove
        // nothing.
        ASSERT_EQ(slot, old);
        EXPECT_EQ(editorTarget.mode, c.mode);
        EXPECT_EQ(getStatus(slot), StatusInUse);
        EXPECT_EQ(textOf(slot, FieldAlarmText), "");
        EXPECT_EQ(readNumber(slot, FieldAction), ActionPlayWaveFile);
        EXPECT_EQ(readNumber(slot, weekDayField(2)), 0u);
        EXPECT_EQ(readNumber(slot, FieldRepeatType), RepeatJustOnce);
        EXPECT_EQ(readAlarmTime(slot), c.time);
        EXPECT_FALSE(DatabaseBusy.load());
        closeFile(recordFile.file);
    }
}

// 60 slots, the ten after slot 0 deleted and alarms after them: the
// allocation compacts, and the copy still comes from the alarm it names.
TEST_F(AlarmRecordTest, CopyAndInstantFindTheirSourceWhereTheAllocationMovedIt) {
    struct Case {
        const char* name;
        uint16_t sourceStatus;
        // One signature for both cases. The instant case ignores the source slot, because
        // addInstantAlarm finds its template by status.
        int32_t (*add)(int32_t source);
        EditorMode mode;
    };
    const Case cases[] = {
        {"Copy", StatusInUse, copyAlarm, NewFromTemplate},
        {"Instant", StatusInstantTemplate, [](int32_t) { return addInstantAlarm(1234); },
         InstantFromTemplate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(createAlarmSchema());
        std::vector<int32_t> slots;
        // 44 allocations join slot 0, giving 45 records.
        for (int i = 1; i < 45; ++i) slots.push_back(allocateRecord());
        for (int32_t s : slots) {
            // Each record gets its own text, so a copy taken from the source's old slot number
            // after the move shows up as the wrong alarm.
            char text[32];
            std::snprintf(text, sizeof text, "alarm %d", s);
            writeText(s, FieldAlarmText, text);
        }
        const int32_t source = slots[30];
        setStatus(source, c.sourceStatus);
        writeText(source, FieldAlarmText, "the source");
        while (recordFile.capacity < 60) growFile();
        // Leaves 35 records in 60 slots, about 58 %, with the gap below the source so that
        // compaction shifts it.
        for (int i = 0; i < 10; ++i) deleteRecord(slots[i]);

        const int32_t slot = c.add(source);
        ASSERT_GE(slot, 0);
        ASSERT_LT(recordFile.capacity, 60u);  // it did compact
        EXPECT_EQ(editorTarget.mode, c.mode);
        EXPECT_EQ(getStatus(slot), StatusInUse);
        EXPECT_EQ(textOf(slot, FieldAlarmText), "the source");
        closeFile(recordFile.file);
    }
}

TEST_F(AlarmRecordTest, FailedAllocationRecordsCodeZeroAndReleasesTheDatabase) {
    // No database open: no slot can be allocated.
    editorTarget.mode = InstantBlank;
    // The mode set beforehand is one addAlarm does not choose on success, so finding it unchanged
    // shows that a failed call leaves the editor's target alone. The busy flag must be released on
    // this path too, or later users of the database would find it taken.
    EXPECT_EQ(addAlarm(), -1);
    EXPECT_STREQ(errorTrace.codes, "0");
    EXPECT_EQ(editorTarget.mode, InstantBlank);
    EXPECT_FALSE(DatabaseBusy.load());
}

TEST_F(AlarmRecordTest, NamesAndCodes) {
    struct Case {
        const char* got;
        const char* expected;
    };
    // Besides ordinary names, the table covers codes just past the end, such as kActionCount, and
    // far outside, such as 0xffffffff. These must give an empty string, not null, and two flags
    // combined have no explanation.
    const Case cases[] = {
        {actionName(ActionPlayWaveFile), "Play Wave File"},
        {actionName(ActionRunFile), "Run File"},
        {actionShortName(ActionRandomFile), "RFle"},
        {actionShortName(ActionReboot), "Boot"},
        {actionName(ActionRandomMedia), "Random Media"},
        {actionName(kActionCount), ""},
        {actionShortName(0xffffffffu), ""},
        {targetLabel(actionInfo(ActionRunFile).target), "File"},
        {targetLabel(actionInfo(ActionWallpaper).target), "Folder"},
        {targetLabel(actionInfo(ActionRemoteRestart).target), "Name"},
        {targetLabel(actionInfo(ActionSyncTime).target), ""},
        {timingLabel(actionInfo(ActionMediaWindow).timing), "CutOff"},
        {timingLabel(actionInfo(ActionPowerOff).timing), "Warn"},
        {timingLabel(actionInfo(ActionPlayMedia).timing), ""},
        {timingLabel(actionInfo(99).timing), ""},
        {repeatName(RepeatSetOnBoot), "Set on Boot"},
        {repeatShortName(RepeatDeleteAfter), "Delete"},
        {repeatName(kRepeatTypeCount), ""},
        {unitName(UnitYears), "Years"},
        {unitName(kRepeatUnitCount), ""},
        {flagExplanation(AlarmFlags::Neuron),
         "Makes sure that you are awake by giving you a mini-maths test"},
        {flagExplanation(AlarmFlags::Casual | AlarmFlags::Log), ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.got, c.expected);

    EXPECT_EQ(alarmFieldType(FieldAlarmText), 13);
    EXPECT_EQ(alarmFieldType(FieldRunParameters), 12);
    EXPECT_EQ(alarmFieldType(FieldReserved25), 2);
    // Valid fields are 1 to 25; the numbers on either side, 0 and 26, give type 0.
    EXPECT_EQ(alarmFieldType(0), 0);
    EXPECT_EQ(alarmFieldType(26), 0);
    // Week days occupy consecutive fields, day + 8: day 0 is field 8 and day 6 is field 14.
    EXPECT_EQ(weekDayField(0), 8u);
    EXPECT_EQ(weekDayField(6), 14u);
}

}  // namespace
