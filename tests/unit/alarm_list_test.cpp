/*
 * Checks the rows the alarm list gives for each view, the countdown texts and the sorting by
 * column, against a fake clock and a database in a scratch folder. A list test adds alarms, picks
 * the view in settings.currentView, and compares the rows that alarmListRows builds from that
 * state. Settings, scheduler and record file are globals shared by the tests, so the fixture
 * resets the simulation before it opens a new database.
 */
#include "schedule/alarm_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fake_scheduler.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/user_interface.h"

namespace {

// Turns the fixed text buffers into strings, so that a whole row compares by content in one
// expectation.
std::vector<std::string> columns(const AlarmRow& row) {
    return std::vector<std::string>(std::begin(row.text), std::end(row.text));
}

class AlarmList : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSchedulerSim();
        ASSERT_TRUE(openSimDatabase(dir));
        // One minute before midnight, so alarms a few minutes apart fall on today and tomorrow.
        setFakeTime(civil(2026, 12, 21, 23, 59));
    }
    // This runs before the member dir is destroyed, so the database is closed by the time its
    // folder is removed; Windows may refuse to delete an open file.
    void TearDown() override { closeFile(recordFile.file); }
    TempDirectory dir{"tockwise-list"};
};

TEST_F(AlarmList, NextAlarmsInTimeOrderWithTheirColumns) {
    // A new database already holds slot 0, so these alarms get slots 1, 2 and 3 in the order they
    // are added. The first column shows the slot plus one, hence "2" for this alarm, though it
    // comes last by time.
    const int32_t later = addSimAlarm({.repeatType = RepeatEvery,
                                       .time = civil(2026, 12, 24, 7, 30),
                                       .repeatInterval = 1,
                                       .text = "later",
                                       .target = "C:\\a.exe",
                                       .action = ActionRunFile,
                                       .repeatUnit = UnitDays});
    // The target is given on purpose: a shutdown uses none, so its last column must stay empty.
    const int32_t soon = addSimAlarm({.time = civil(2026, 12, 22, 0, 5),
                                      .text = "soon",
                                      .target = "ignored",
                                      .action = ActionShutdown});
    const int32_t today = addSimAlarm({.time = civil(2026, 12, 21, 23, 59, 30), .text = "today"});
    addSimAlarm({.time = civil(2026, 12, 20, 9), .text = "past"});
    addSimAlarm({.enabled = 0, .time = civil(2026, 12, 23), .text = "off"});
    // View 0 lists only what is still to come, so the past alarm and the disabled one are missing
    // from the three rows.
    settings.currentView = 0;

    const std::vector<AlarmRow> rows = alarmListRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].slot, today);
    EXPECT_EQ(columns(rows[0]), (std::vector<std::string>{"4", "Wave", "23:59:30", "Today", "today",
                                                          "Once", "On", ""}));
    EXPECT_EQ(rows[1].slot, soon);
    EXPECT_EQ(columns(rows[1]), (std::vector<std::string>{"3", "Shut", "00:05:00", "Tomorrow",
                                                          "soon", "Once", "On", ""}));
    EXPECT_EQ(rows[2].slot, later);
    EXPECT_EQ(columns(rows[2]), (std::vector<std::string>{"2", "File", "07:30:00", "24/12/2026",
                                                          "later", "Repeat", "On", "C:\\a.exe"}));
}

TEST_F(AlarmList, TheDayChangeTurnsTomorrowIntoToday) {
    const int32_t a = addSimAlarm({.time = civil(2026, 12, 22, 0, 5)});
    addSimAlarm({.time = civil(2026, 12, 23, 0, 5)});
    settings.currentView = 0;
    setFakeTime(civil(2026, 12, 21, 23, 59, 30));
    std::vector<AlarmRow> rows = alarmListRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].slot, a);
    EXPECT_EQ(std::string(rows[0].text[3]), "Tomorrow");
    EXPECT_EQ(std::string(rows[1].text[3]), "23/12/2026");
    // The day-change timer fires at 00:01:30 and asks for a new list.
    setFakeTime(civil(2026, 12, 22, 0, 1, 30));
    // Only the clock has moved. The day words must be worked out afresh for each list, and the
    // alarm at 00:05 is still ahead at 00:01:30, so it keeps the first row.
    rows = alarmListRows();
    EXPECT_EQ(std::string(rows[0].text[3]), "Today");
    EXPECT_EQ(std::string(rows[1].text[3]), "Tomorrow");
}

TEST_F(AlarmList, TiesInSlotOrderAndAtMostFiveHundredRows) {
    const TimeValue t = civil(2026, 12, 22, 8);
    // The whole-number division gives i = 0 to 4 the time t + 101 s and i = 505 to 509 the time t
    // itself. Later slots thus hold earlier times, and slot order alone cannot pass for time
    // order.
    for (int i = 0; i < 510; ++i)
        addSimAlarm({.time = t + TimeValue(509 - i) / 5 * kTimeSecond});  // five per second
    settings.currentView = 4;
    const std::vector<AlarmRow> rows = alarmListRows();
    ASSERT_EQ(rows.size(), 500u);
    for (size_t i = 1; i < rows.size(); ++i) {
        const TimeValue a = readAlarmTime(rows[i - 1].slot), b = readAlarmTime(rows[i].slot);
        // Equal times must have rising slots, which also rules out a slot listed twice.
        ASSERT_TRUE(a < b || (a == b && rows[i - 1].slot < rows[i].slot)) << i;
    }
    // They are the 500 earliest: each alarm left out comes after the last row.
    std::set<int32_t> shown;
    for (const AlarmRow& row : rows) shown.insert(row.slot);
    const TimeValue last = readAlarmTime(rows.back().slot);
    int leftOut = 0;
    for (int32_t slot = 0; slot < static_cast<int32_t>(recordFile.capacity); ++slot) {
        // Skips what is not one of this test's alarms, such as slot 0 of the new database, by its
        // time of a second or more before t.
        if (getStatus(slot) != StatusInUse || readAlarmTime(slot) <= t - kTimeSecond ||
            shown.count(slot))
            continue;
        ++leftOut;
        const TimeValue time = readAlarmTime(slot);
        EXPECT_TRUE(time > last || (time == last && slot > rows.back().slot)) << slot;
    }
    // 510 alarms less 500 rows. They are the first ten added, at t + 101 s and t + 100 s, while
    // the last row is at t + 99 s.
    EXPECT_EQ(leftOut, 10);
}

// The time and date texts are made once per distinct value in a fill; values
// that share a place in those caches (4,096 seconds, or 512 days by the day
// number, or 16 months by year, month and day apart) and
// values met again after another must each show their own text.
TEST_F(AlarmList, EachRowShowsItsOwnTimeAndDate) {
    const struct {
        TimeValue time;
        const char* clock;
        const char* date;
    } cases[] = {
        {civil(2026, 12, 25, 8, 0, 0), "08:00:00", "25/12/2026"},
        {civil(2026, 12, 25, 9, 8, 16), "09:08:16", "25/12/2026"},  // 4,096 s later
        {civil(2028, 4, 25, 8, 0, 0), "08:00:00", "25/04/2028"},    // 16 months later
        {civil(2028, 5, 20, 8, 0, 0), "08:00:00", "20/05/2028"},    // 512 days later
        {civil(2026, 12, 25, 8, 0, 1), "08:00:01", "25/12/2026"},
        {civil(2026, 12, 27, 9, 8, 16), "09:08:16", "27/12/2026"},
        {civil(2026, 12, 25, 8, 0, 0), "08:00:00", "25/12/2026"},
    };
    // The slots are kept in the order of the cases, and the last case repeats the first, so a text
    // pushed out of its cache place has to be made again.
    std::vector<int32_t> slots;
    for (const auto& c : cases) slots.push_back(addSimAlarm({.time = c.time}));
    settings.currentView = 1;
    const std::vector<AlarmRow> rows = alarmListRows();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Rows are found by slot, not by index, because this view also lists slot 0 of the new
        // database.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const AlarmRow& r) { return r.slot == slots[i]; });
        ASSERT_NE(row, rows.end()) << i;
        EXPECT_STREQ(row->text[2], cases[i].clock) << i;
        EXPECT_STREQ(row->text[3], cases[i].date) << i;
    }
}

TEST_F(AlarmList, AllAndDeletedViews) {
    const int32_t past = addSimAlarm({.time = civil(2026, 12, 20, 9), .text = "yesterday"});
    const int32_t off = addSimAlarm({.enabled = 0, .time = civil(2026, 12, 23)});
    const int32_t gone = addSimAlarm({.time = civil(2026, 12, 23)});
    // Deleting takes the record out of view 1 and into view 2, but its fields stay readable there.
    deleteRecord(gone);
    settings.currentView = 1;
    std::vector<AlarmRow> rows = alarmListRows();
    ASSERT_EQ(rows.size(), 3u);  // slot 0 of a new database included
    EXPECT_EQ(rows[1].slot, past);
    EXPECT_EQ(std::string(rows[1].text[0]), "2");
    EXPECT_EQ(std::string(rows[1].text[6]), "Past");
    EXPECT_EQ(rows[2].slot, off);
    EXPECT_EQ(std::string(rows[2].text[6]), "Off");

    settings.currentView = 2;
    rows = alarmListRows();
    ASSERT_EQ(rows.size(), 1u);
    // A deleted row shows the slot number itself, 3 here, without the one added in the other
    // views.
    EXPECT_EQ(std::string(rows[0].text[0]), std::to_string(gone));
    // The state column still comes from the record: this alarm was enabled and its time lies
    // ahead.
    EXPECT_EQ(std::string(rows[0].text[6]), "On");
}

TEST_F(AlarmList, ExplanatoryRows) {
    addSimAlarm({.time = civil(2026, 12, 20, 9)});
    // The only added alarm is past and nothing is deleted, so these views have nothing to list.
    // They give one row that belongs to no alarm, with slot -1 and the message in the text column.
    for (int view : {0, 2, 4}) {
        settings.currentView = static_cast<uint32_t>(view);
        const std::vector<AlarmRow> rows = alarmListRows();
        ASSERT_EQ(rows.size(), 1u) << view;
        EXPECT_EQ(rows[0].slot, -1);
        EXPECT_EQ(std::string(rows[0].text[0]), "");
        EXPECT_EQ(std::string(rows[0].text[4]), "No alarms set!");
    }
    // These views give no rows at all, not even the message.
    for (int view : {3, 5}) {
        settings.currentView = static_cast<uint32_t>(view);
        EXPECT_TRUE(alarmListRows().empty()) << view;
    }
    // With the record file closed the list cannot be read, and the single row says so instead.
    closeFile(recordFile.file);
    settings.currentView = 1;
    const std::vector<AlarmRow> rows = alarmListRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::string(rows[0].text[4]), "Unable to open or create Database");
}

// Units that are zero are skipped and do not count towards the two: 86460 s is one day, no hours
// and one minute, and shows as "1 Dys, 1 Mns". Days are the largest unit, so 864000000 s stays
// 10000 days, and zero seconds give an empty text.
TEST(FormatDuration, AllUnitsAndTheTwoUnitsRule) {
    const struct {
        uint64_t seconds;
        bool twoOnly;
        const char* text;
    } cases[] = {
        {90061, false, "1 Dys, 1 Hrs, 1 Mns, 1 Scs"},
        {90061, true, "1 Dys, 1 Hrs"},
        {3605, false, "1 Hrs, 5 Scs"},
        {86460, true, "1 Dys, 1 Mns"},
        {7500, true, "2 Hrs, 5 Mns"},
        {59, true, "59 Scs"},
        {0, false, ""},
        {864000000, false, "10000 Dys"},
    };
    for (const auto& c : cases) {
        char out[80];
        formatDuration(c.seconds, c.twoOnly, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.seconds << " " << c.twoOnly;
    }
}

// Only a running countdown returns true; the other outcomes return false, with or without a text.
// The states set further down are left standing on top of each other, which shows their rank:
// being modified wins over disabled, and disabled over having no alarm set.
TEST_F(AlarmList, CountdownOutcomes) {
    setFakeTime(civil(2026, 12, 21, 10));
    const int32_t a = addSimAlarm({.time = civil(2026, 12, 21, 12, 5), .text = "lunch"});
    const int32_t now = addSimAlarm({.time = civil(2026, 12, 21, 10, 0, 1)});
    const int32_t gone = addSimAlarm({.time = civil(2026, 12, 21, 9)});
    settings.smallTimeMode = 1;
    scheduler.alarmCount = 4;
    scheduler.alarmArmed = true;
    char out[120] = "before";

    EXPECT_TRUE(countdownText(a, out, sizeof out));
    EXPECT_STREQ(out, "2 Hrs, 5 Mns until ");
    // The line is the countdown text, which ends in "until ", followed by the alarm's own text.
    countdownLine(a, out, sizeof out);
    EXPECT_STREQ(out, "2 Hrs, 5 Mns until lunch");
    // One second ahead already counts as happened.
    EXPECT_FALSE(countdownText(now, out, sizeof out));
    EXPECT_STREQ(out, "Time has happened");
    // A marker, to show that an alarm already past leaves the buffer untouched.
    std::snprintf(out, sizeof out, "kept");
    EXPECT_FALSE(countdownText(gone, out, sizeof out));
    EXPECT_STREQ(out, "kept");

    scheduler.paused = true;
    scheduler.pauseEnd = civil(2026, 12, 21, 10, 30);
    // While paused the time runs to pauseEnd, so no alarm slot is needed.
    EXPECT_FALSE(countdownText(-1, out, sizeof out));
    EXPECT_STREQ(out, "30 Mns until Alarms Resume");
    scheduler.paused = false;

    scheduler.alarmArmed = false;
    EXPECT_FALSE(countdownText(a, out, sizeof out));
    EXPECT_STREQ(out, "No alarms set!");
    settings.alarmsEnabled = 0;
    EXPECT_FALSE(countdownText(a, out, sizeof out));
    EXPECT_STREQ(out, "Alarms Disabled");
    DatabaseBusy = true;
    EXPECT_FALSE(countdownText(a, out, sizeof out));
    EXPECT_STREQ(out, "Alarms Being Modified");
    EXPECT_TRUE(DatabaseBusy.load()) << "someone else's flag is left alone";
    // The flag is global and would outlast this test.
    DatabaseBusy = false;
}

TEST_F(AlarmList, ColumnClickSortsOnlyTheAllView) {
    addSimAlarm({.time = civil(2026, 12, 23), .text = "b"});
    addSimAlarm({.time = civil(2026, 12, 22), .text = "a"});
    // Field 0 stands for a column that cannot be sorted, which is why sortAlarmList(0) fails below
    // even in view 1.
    EXPECT_EQ(columnSortField(0), 0u);
    EXPECT_EQ(columnSortField(3), FieldTimeHigh);
    EXPECT_EQ(columnSortField(4), FieldAlarmText);
    settings.currentView = 0;
    EXPECT_FALSE(sortAlarmList(4));
    settings.currentView = 1;
    // Sorting moves records between slots, so it is refused while compaction is held.
    compactionHold = 1;
    EXPECT_FALSE(sortAlarmList(4));
    compactionHold = 0;
    EXPECT_FALSE(sortAlarmList(0));
    char text[8];
    // Slot 2 still holds the second alarm, so the refused calls moved nothing.
    EXPECT_STREQ(readText(2, FieldAlarmText, text, sizeof text), "a");
    ASSERT_TRUE(sortAlarmList(4));
    EXPECT_STREQ(readText(1, FieldAlarmText, text, sizeof text), "a");
    // A sort that succeeds also sets the rescan timer.
    EXPECT_EQ(fake.timers[RescanTimer], 100u);
}

}  // namespace
