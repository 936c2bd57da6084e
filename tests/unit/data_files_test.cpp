// The shared data-file fixture against the engine: what a test writes into an
// AlarmSpec or a Settings record is what the program reads back.
#include "data_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "program_state.h"
#include "storage/data_locations.h"
#include "test_files.h"

namespace {

// The engine keeps its open database and its settings in globals, so they are reset on both sides
// of each test. The directory is a member and outlives TearDown, which means the state is reset
// while the directory object still exists.
class DataFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(dir.ok());
    }
    void TearDown() override { resetProgramState(); }

    TempDirectory dir{"tockwise-fixture"};
};

TEST_F(DataFilesTest, EveryAlarmFieldReadsBackThroughTheEngine) {
    // The eight bytes of the time all differ, so a swapped or lost byte shows. Designated
    // initialisers have to follow the order in which AlarmSpec declares its fields.
    const AlarmSpec wake{.repeatType = RepeatSelectedDays,
                         .enabled = 0,
                         .time = 0x01DB'2345'6789'ABCDULL,
                         .repeatInterval = 3,
                         .weekDays = {0, 1, 0, 1, 0, 1, 0},
                         .text = "Wake up",
                         .target = "C:\\Sounds\\bell.wav",
                         .parameters = "/quiet",
                         .action = ActionRunFile,
                         .flags = AlarmFlags::Neuron | AlarmFlags::Log,
                         .repeatSound = 0,
                         .repeatUnit = UnitWeeks,
                         .warnOrCutoff = 30};
    ASSERT_TRUE(
        openAlarmDatabase(dir.host() + "sTokAlm.dat",
                          {wake, {.status = StatusDeleted}, {.status = StatusNormalTemplate}}));
    // Three alarms are rounded up to ten records, which is why record 3 below exists and is
    // unused.
    EXPECT_EQ(recordFile.capacity, 10u);
    EXPECT_EQ(getStatus(0), StatusInUse);
    EXPECT_EQ(getStatus(1), StatusDeleted);
    EXPECT_EQ(getStatus(2), StatusNormalTemplate);
    EXPECT_EQ(getStatus(3), StatusUnused);

    // Read apart from the table below, whose uint32_t values cannot hold a 64-bit time.
    EXPECT_EQ(readAlarmTime(0), wake.time);
    const std::pair<uint32_t, uint32_t> numbers[] = {
        {FieldRepeatType, RepeatSelectedDays},
        {FieldEnabled, 0},
        {FieldRepeatInterval, 3},
        {weekDayField(0), 0},
        {weekDayField(1), 1},
        {weekDayField(5), 1},
        {weekDayField(6), 0},
        {FieldAction, ActionRunFile},
        {FieldFlags, AlarmFlags::Neuron | AlarmFlags::Log},
        {FieldRepeatSound, 0},
        {FieldRepeatUnit, UnitWeeks},
        {FieldWarnOrCutoff, 30},
    };
    for (auto [field, value] : numbers) EXPECT_EQ(readNumber(0, field), value) << "field " << field;
    EXPECT_EQ(textOf(0, FieldAlarmText), "Wake up");
    EXPECT_EQ(textOf(0, FieldTarget), "C:\\Sounds\\bell.wav");
    EXPECT_EQ(textOf(0, FieldRunParameters), "/quiet");
    // The defaults are a new alarm's.
    EXPECT_EQ(readNumber(1, FieldEnabled), NewAlarmDefaults::enabled);
    // Record 1 was given nothing but its status, so its other fields show what AlarmSpec fills in
    // by itself.
    EXPECT_EQ(readNumber(1, FieldRepeatInterval), NewAlarmDefaults::repeatInterval);
}

TEST_F(DataFilesTest, CapacityHoldsEveryAlarm) {
    struct Case {
        size_t alarms;
        uint32_t capacity;
        uint32_t expected;
    };
    // Capacity 0 means the number of alarms rounded up to a multiple of ten, at least 10: 11
    // alarms give 20. A capacity that is given is not rounded, but it is raised to the number of
    // alarms (12 with 5 gives 12) and held at 65,535.
    const Case cases[] = {
        {0, 0, 10},  {10, 0, 10},       {11, 0, 20},      {3, 40, 40},
        {12, 5, 12}, {3, 70000, 65535}, {65531, 0, 65535}};  // rounded up to 65,540, past the
                                                             // 16-bit word
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alarms << " alarms, capacity " << c.capacity);
        const std::vector<AlarmSpec> alarms(c.alarms);
        // Each case reuses the same path, so records left from a larger case before it would spoil
        // the count below.
        ASSERT_TRUE(openAlarmDatabase(dir.host() + "sTokAlm.dat", alarms, c.capacity));
        EXPECT_EQ(recordFile.capacity, c.expected);
        EXPECT_EQ(countRecords(), static_cast<int32_t>(c.alarms));
    }
    closeFile(recordFile.file);
    // One alarm over the 16-bit limit has to fail, since lowering the capacity to 65,535 would
    // lose an alarm.
    EXPECT_FALSE(makeAlarmDatabase(dir.host() + "big.dat", std::vector<AlarmSpec>(65536)))
        << "more alarms than a database holds";
}

TEST_F(DataFilesTest, SettingsFileLoadsAsWritten) {
    Settings record{};
    record.trayTipMode = 3;
    record.databaseLocationMode = LocationCustom;
    setField(record.alarmDatabasePath, "D:\\alarms.dat");
    ASSERT_TRUE(makeSettingsFile(dir.host() + "dTokAlm.dat", record));
    const std::string data = dir.program();
    // loadSettings gets the directory alone, so the file name written above must be the one it
    // looks for. It fills the global settings, which the checks below read instead of record.
    ASSERT_EQ(loadSettings(data.c_str()), SettingsLoaded);
    EXPECT_EQ(settings.trayTipMode, 3u);
    EXPECT_EQ(settings.databaseLocationMode, LocationCustom);
    EXPECT_STREQ(settings.alarmDatabasePath, "D:\\alarms.dat");
}

}  // namespace
