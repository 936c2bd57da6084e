/*
 * Checks the date arithmetic that moves a repeating alarm to its next time, along with the related
 * questions of skipping an occurrence, the exclusion zone and the day offset. Most tests call the
 * functions directly with fixed times, so every result can be worked out by hand. The last test
 * runs advanceAlarms over a record file, where the enabled field and the DatabaseBusy flag also
 * decide whether a time changes. The settings, the scheduler state and the fake clock are globals,
 * so tests that depend on them set them first.
 */
#include "schedule/next_occurrence.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fake_scheduler.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"

namespace {

// One call of nextOccurrence: the rule, the alarm's present time, the reference to move it up to
// and the scheduler state, then the expected outcome.
struct Case {
    const char* name;
    RepeatRule rule;
    TimeValue time, reference;
    // Matters for two rules: boot alarms move only while starting up, and delete-after alarms only
    // in the refugee pass.
    int state;
    bool moves;
    // Compared only when moves is true; the 0 in the other rows is a filler.
    TimeValue expected;
};

// Bit 0 is Sunday and bit 6 Saturday.
constexpr uint8_t kWeekdays = 0b0111110;  // Monday to Friday

// An alarm moves only when its time is before the reference, and equal times leave it alone.
// RepeatEvery takes the first step at or after the reference: 5-hour steps from midnight on the
// 20th reach 01:00 on the 21st after 25 hours. Selected days keep the time of day, and today
// counts until that minute comes. In the refugee pass the rule's own interval is ignored: 3-day
// steps from the 11th give the 14th, 17th, 20th and 23rd. A boot alarm counts from the reference,
// so 09:00 plus 5 minutes is 09:05.
TEST(NextOccurrence, EveryRuleAndCalendarCase) {
    // 2026-12-21 is a Monday.
    const Case cases[] = {
        {"daily, three days behind",
         {RepeatEvery, 1, UnitDays},
         civil(2026, 12, 18, 8),
         civil(2026, 12, 21, 9),
         Normal,
         true,
         civil(2026, 12, 22, 8)},
        {"daily, reference before today's",
         {RepeatEvery, 1, UnitDays},
         civil(2026, 12, 18, 8),
         civil(2026, 12, 21, 7),
         Normal,
         true,
         civil(2026, 12, 21, 8)},
        {"lands exactly on the reference",
         {RepeatEvery, 15, UnitMinutes},
         civil(2026, 12, 21, 9),
         civil(2026, 12, 21, 9, 30),
         Normal,
         true,
         civil(2026, 12, 21, 9, 30)},
        {"seconds",
         {RepeatEvery, 7, UnitSeconds},
         civil(2026, 12, 21, 9),
         civil(2026, 12, 21, 9, 0, 20),
         Normal,
         true,
         civil(2026, 12, 21, 9, 0, 21)},
        {"hours",
         {RepeatEvery, 5, UnitHours},
         civil(2026, 12, 20, 0),
         civil(2026, 12, 21, 0),
         Normal,
         true,
         civil(2026, 12, 21, 1)},
        {"weeks",
         {RepeatEvery, 2, UnitWeeks},
         civil(2026, 11, 30, 6),
         civil(2026, 12, 21, 6),
         Normal,
         true,
         civil(2026, 12, 28, 6)},
        {"interval 0 counts as 1",
         {RepeatEvery, 0, UnitHours},
         civil(2026, 12, 21, 1),
         civil(2026, 12, 21, 3, 30),
         Normal,
         true,
         civil(2026, 12, 21, 4)},
        {"31st monthly skips short months",
         {RepeatEvery, 1, UnitMonths},
         civil(2027, 1, 31, 7),
         civil(2027, 2, 3),
         Normal,
         true,
         civil(2027, 3, 31, 7)},
        {"29 February yearly",
         {RepeatEvery, 1, UnitYears},
         civil(2004, 2, 29, 12),
         civil(2005, 1, 1),
         Normal,
         true,
         civil(2008, 2, 29, 12)},
        {"14 months",
         {RepeatEvery, 14, UnitMonths},
         civil(2004, 11, 10),
         civil(2004, 11, 11),
         Normal,
         true,
         civil(2006, 1, 10)},
        {"monthly, decades behind",
         {RepeatEvery, 1, UnitMonths},
         civil(1990, 5, 15, 10),
         civil(2026, 12, 21),
         Normal,
         true,
         civil(2027, 1, 15, 10)},
        {"unit above 6 is years",
         {RepeatEvery, 2, 9},
         civil(2020, 6, 1),
         civil(2021, 1, 1),
         Normal,
         true,
         civil(2022, 6, 1)},
        {"not due yet",
         {RepeatEvery, 1, UnitDays},
         civil(2026, 12, 21, 9),
         civil(2026, 12, 21, 9),
         Normal,
         false,
         0},
        {"just once stays",
         {RepeatJustOnce, 1, UnitDays},
         civil(2026, 12, 1),
         civil(2026, 12, 21),
         Normal,
         false,
         0},
        {"delete after stays normally",
         {RepeatDeleteAfter, 1, UnitDays},
         civil(2026, 12, 11),
         civil(2026, 12, 21),
         Normal,
         false,
         0},
        {"delete after in the refugee pass: 3-day steps",
         {RepeatDeleteAfter, 1, UnitHours},
         civil(2026, 12, 11, 8),
         civil(2026, 12, 21),
         RefugeeCheck,
         true,
         civil(2026, 12, 23, 8)},
        {"boot alarm at start-up",
         {RepeatSetOnBoot, 5, UnitMinutes},
         civil(2026, 12, 14),
         civil(2026, 12, 21, 9),
         StartingUp,
         true,
         civil(2026, 12, 21, 9, 5)},
        {"boot alarm later",
         {RepeatSetOnBoot, 5, UnitMinutes},
         civil(2026, 12, 14),
         civil(2026, 12, 21, 9),
         Normal,
         false,
         0},
        {"weekdays from Saturday",
         {RepeatSelectedDays, 1, 0, kWeekdays},
         civil(2026, 12, 1, 7, 30),
         civil(2026, 12, 26, 10),
         Normal,
         true,
         civil(2026, 12, 28, 7, 30)},
        {"today still counts",
         {RepeatSelectedDays, 1, 0, 0b0000010},
         civil(2026, 12, 14, 18),
         civil(2026, 12, 21, 17, 59, 50),
         Normal,
         true,
         civil(2026, 12, 21, 18)},
        {"today's minute has come",
         {RepeatSelectedDays, 1, 0, 0b0000011},
         civil(2026, 12, 14, 18),
         civil(2026, 12, 21, 18, 0, 10),
         Normal,
         true,
         civil(2026, 12, 27, 18)},
        {"no day ticked",
         {RepeatSelectedDays, 1, 0, 0},
         civil(2026, 12, 14, 18),
         civil(2026, 12, 21, 19),
         Normal,
         false,
         0},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure in this pass of the loop, since the line number is
        // the same for all rows.
        SCOPED_TRACE(c.name);
        TimeValue next = 0;
        ASSERT_EQ(nextOccurrence(c.rule, c.time, c.reference, c.state, &next), c.moves);
        if (c.moves) {
            EXPECT_EQ(next, c.expected);
        }
    }
}

TEST(NextOccurrence, DecadesOfSecondsTakeOneDivision) {
    // Division, not stepping: this would take about 10^9 steps.
    TimeValue next = 0;
    const TimeValue start = civil(1996, 12, 21, 9);
    const TimeValue now = civil(2026, 12, 21, 9, 0, 0) + 3'000'000;  // 0.3 s past
    ASSERT_TRUE(nextOccurrence({RepeatEvery, 1, UnitSeconds}, start, now, Normal, &next));
    // The reference is 0.3 s past a whole second, so the result rounds up to the next step and not
    // down to 09:00:00, which is already over.
    EXPECT_EQ(next, civil(2026, 12, 21, 9, 0, 1));
    // A step no time value can hold leaves the alarm where it is.
    EXPECT_FALSE(nextOccurrence({RepeatEvery, 0xFFFFFFFF, UnitWeeks}, start, now, Normal, &next));
    // Years are tested apart from weeks because they are calendar steps and not a fixed length:
    // the weeks overflow when multiplied into ticks (about 2.6 * 10^22), the years when added to
    // the date.
    EXPECT_FALSE(nextOccurrence({RepeatEvery, 0xFFFFFFFF, UnitYears}, start, now, Normal, &next));
}

TEST(NextOccurrence, SkipNextMovesPastTheComingOccurrenceOfRepeatingRulesOnly) {
    const TimeValue now = civil(2026, 12, 21, 9);  // a Monday
    // An alarm already behind is first brought up to its coming occurrence, and that one is then
    // skipped: daily at 07:00 from the 20th would next ring on the 22nd, so it moves to the 23rd.
    // An alarm still ahead moves a single step, from Friday to Monday for weekdays.
    const struct {
        const char* name;
        RepeatRule rule;
        TimeValue time;
        bool skips;
        TimeValue expected;
    } cases[] = {
        {"daily, still ahead today",
         {RepeatEvery, 1, UnitDays},
         civil(2026, 12, 21, 18),
         true,
         civil(2026, 12, 22, 18)},
        {"daily, already passed: the coming one is skipped",
         {RepeatEvery, 1, UnitDays},
         civil(2026, 12, 20, 7),
         true,
         civil(2026, 12, 23, 7)},
        {"monthly on the 31st passes over short months",
         {RepeatEvery, 1, UnitMonths},
         civil(2027, 1, 31, 8),
         true,
         civil(2027, 3, 31, 8)},
        {"weekdays on a Friday",
         {RepeatSelectedDays, 0, 0, kWeekdays},
         civil(2026, 12, 25, 7),
         true,
         civil(2026, 12, 28, 7)},
        {"just once", {RepeatJustOnce}, civil(2026, 12, 22, 7), false, 0},
        {"delete after", {RepeatDeleteAfter, 1, UnitDays}, civil(2026, 12, 22, 7), false, 0},
        {"set on boot", {RepeatSetOnBoot, 1, UnitHours}, civil(2026, 12, 22, 7), false, 0},
        {"selected days without a day", {RepeatSelectedDays}, civil(2026, 12, 22, 7), false, 0},
    };
    for (const auto& c : cases) {
        TimeValue moved = 0;
        EXPECT_EQ(skipNextOccurrence(c.rule, c.time, now, &moved), c.skips) << c.name;
        if (c.skips) {
            EXPECT_EQ(moved, c.expected) << c.name;
        }
        // ruleRepeats must agree with skipNextOccurrence on every row. Selected days with no day
        // ticked therefore count as not repeating.
        EXPECT_EQ(ruleRepeats(c.rule), c.skips) << c.name;
    }
}

TEST(ExclusionZone, BothEndsInsideAndAZoneAcrossMidnightHoldsNothing) {
    // The settings are a global that other tests change, so they are cleared before the zone is
    // set.
    std::memset(&settings, 0, sizeof settings);
    // The zone is dated 2001 and the times tested are in 2026: only the time of day may count.
    settings.exclusionStart = civil(2001, 1, 1, 12, 0);
    settings.exclusionEnd = civil(2001, 1, 1, 13, 0, 59);
    const struct {
        int hour, minute;
        int outside;
    } times[] = {{11, 59, 1}, {12, 0, 0}, {12, 30, 0}, {13, 0, 0}, {13, 1, 1}};
    // Each time is taken at 30 seconds past the minute, so 13:00:30 has to be inside a zone that
    // ends at 13:00:59.
    for (const auto& t : times)
        EXPECT_EQ(isOutsideExclusionZone(civil(2026, 12, 21, t.hour, t.minute, 30)), t.outside)
            << t.hour << ":" << t.minute;
    // The start is now later than the end, and no time of day is both after 23:00 and before
    // 06:00. Hours such as 0 and 3 therefore count as outside.
    settings.exclusionStart = civil(2001, 1, 1, 23, 0);
    settings.exclusionEnd = civil(2001, 1, 1, 6, 0);
    for (int hour : {0, 3, 6, 12, 23})
        EXPECT_EQ(isOutsideExclusionZone(civil(2026, 12, 21, hour)), 1) << hour;
}

TEST(DayOffset, TodayTomorrowAndOtherDays) {
    resetFakePlatform();
    // The last day of the year, so that tomorrow has another day, month and year, and a comparison
    // of day numbers alone would fail.
    setFakeTime(civil(2026, 12, 31, 0, 0, 30));
    EXPECT_EQ(dayOffset(31, 12, 2026), 0);
    EXPECT_EQ(dayOffset(1, 1, 2027), 1);
    // Yesterday gives 2 as well: the value means neither today nor tomorrow and is not a distance
    // in days.
    EXPECT_EQ(dayOffset(30, 12, 2026), 2);
    EXPECT_EQ(dayOffset(2, 1, 2027), 2);
}

class AdvanceAlarms : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSchedulerSim();
        ASSERT_TRUE(openSimDatabase(dir));
    }
    // Closes the record file while the directory object that holds it is still alive.
    void TearDown() override { closeFile(recordFile.file); }
    TempDirectory dir{"tockwise-advance"};
};

TEST_F(AdvanceAlarms, MovesEnabledRecordsOnlyWhileTheFlagIsHeld) {
    setFakeTime(civil(2026, 12, 21, 9));
    const int32_t daily = addSimAlarm({.repeatType = RepeatEvery,
                                       .time = civil(2026, 12, 18, 8),
                                       .repeatInterval = 1,
                                       .repeatUnit = UnitDays});
    // The same rule and time as the daily alarm, differing only in the enabled field, so that
    // field alone explains why it stays put.
    const int32_t off = addSimAlarm({.repeatType = RepeatEvery,
                                     .enabled = 0,
                                     .time = civil(2026, 12, 18, 8),
                                     .repeatInterval = 1,
                                     .repeatUnit = UnitDays});
    const int32_t once = addSimAlarm({.time = civil(2026, 12, 18, 8)});
    // Set after the reset in SetUp, because the state is an input to the rules that advanceAlarms
    // applies.
    scheduler.state = Normal;

    advanceAlarms(fakeNow());  // the flag is clear: nothing moves
    EXPECT_EQ(readAlarmTime(daily), civil(2026, 12, 18, 8));

    // The caller has to hold this flag around the call, since advanceAlarms changes nothing
    // without it. It is cleared again straight after, as it is a global that later tests would
    // see.
    DatabaseBusy = true;
    advanceAlarms(fakeNow());
    DatabaseBusy = false;
    // 08:00 on the 21st is already past at 09:00, so the daily alarm goes on to the 22nd.
    EXPECT_EQ(readAlarmTime(daily), civil(2026, 12, 22, 8));
    EXPECT_EQ(readAlarmTime(off), civil(2026, 12, 18, 8));
    EXPECT_EQ(readAlarmTime(once), civil(2026, 12, 18, 8));
}

}  // namespace
