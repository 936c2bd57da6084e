/*
 * Pins down how a due alarm is announced, from the state, timers and texts of its notification to
 * what snoozing or finishing does to its stored record. The plan tests hand a zeroed
 * NotificationAlarm with a few fields set straight to planNotification and need no database. The
 * tests on the fixture add real records, act on them and read the slots back, with the clock faked
 * so that times compare exactly. The due line is checked last, as plain text from two times.
 */
#include "actions/notification.h"

#include "alarm_fixture.h"
#include "fake_scheduler.h"
#include "schedule/scheduler_state.h"

namespace {

class NotificationTest : public AlarmFixture {};

TEST(NotificationPlan, StatesLinesAndTimersByAction) {
    struct Case {
        uint32_t action, repeatSound, warnOrCutoff;
        int schedulerState;
        NotificationState state;
        const char* status;
        bool runAtOpening, repeat;
        uint32_t closeMs;
        bool abort;
    };
    // The unit of warnOrCutoff depends on the state: a Ringing or Showing row counts minutes, so 2
    // gives 120000 ms, while a Warning row counts seconds, so 15 gives 15000 ms. The repeat flag
    // survives only in the Ringing rows; window-only and run-file alarms drop it. Log off keeps
    // its own status line even while the scheduler is StartingUp.
    const Case cases[] = {
        {ActionPlayWaveFile, 1, 2, Normal, Ringing, "", true, true, 120000, false},
        {ActionRandomWave, 0, 0, Normal, Ringing, "", true, false, 0, false},
        {ActionDefaultSound, 1, 0, Resuming, Ringing, "Time has happened", true, true, 0, false},
        {ActionMediaWindow, 0, 5, StartingUp, Ringing, "Time has happened", true, false, 300000,
         false},
        {ActionWindowOnly, 1, 3, CatchingUp, Showing, "", false, false, 180000, false},
        {ActionWindowOnly, 0, 0, Deferring, Showing, "", false, false, 0, false},
        {ActionRunFile, 1, 15, Normal, Warning, "Run File in progress...", false, false, 15000,
         true},
        {ActionRandomFile, 0, 5, Normal, Warning, "Run File in progress...", false, false, 5000,
         true},
        {ActionSyncTime, 0, 10, Normal, Warning, "Sync Time in progress...", false, false, 10000,
         true},
        {ActionShutdown, 0, 30, Normal, Warning, "Shutdown in progress...", false, false, 30000,
         true},
        {ActionReboot, 0, 30, Normal, Warning, "Reboot in progress...", false, false, 30000, true},
        {ActionLogOff, 0, 20, StartingUp, Warning, "Shutdown in progress...", false, false, 20000,
         true},
        {ActionShutdown, 0, 0, Normal, Warning, "Shutdown in progress...", false, false, 0, true},
        {ActionRemoteRestart, 0, 9, Normal, Warning, "Shutdown in progress...", false, false, 9000,
         true},
        // A cut-off past what a timer can hold waits as long as one can.
        {ActionPlayWaveFile, 0, 0xFFFFFFFF, Normal, Ringing, "", true, false, 0x7FFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        NotificationAlarm alarm{};
        alarm.action = c.action;
        alarm.repeatSound = c.repeatSound;
        alarm.warnOrCutoff = c.warnOrCutoff;
        NotificationPlan plan = planNotification(alarm, c.schedulerState);
        EXPECT_EQ(plan.state, c.state);
        EXPECT_STREQ(plan.statusLine, c.status);
        EXPECT_EQ(plan.runAtOpening, c.runAtOpening);
        EXPECT_EQ(plan.repeatSound, c.repeat);
        // Zero means no timer for a ringing or showing alarm, but a warning still gets one: the
        // second shutdown row has a timer of 0 ms, so its countdown ends at once instead of
        // waiting for a button.
        EXPECT_EQ(plan.closeTimer, c.closeMs > 0 || c.state == Warning);
        EXPECT_EQ(plan.closeTimerMs, c.closeMs);
        EXPECT_EQ(plan.showAbort, c.abort);
        EXPECT_STREQ(plan.repeatLine, "");
    }
}

TEST(NotificationPlan, RepeatLine) {
    struct Case {
        uint32_t type, interval, unit;
        const char* line;
    };
    // A unit the program does not know, here 9, is worded as years, and the unit stays plural even
    // for an interval of 1. Only the every and on-boot types yield a line among these rows; the
    // rest ignore their interval and unit.
    const Case cases[] = {
        {RepeatEvery, 2, UnitDays, "Next Repeat: 2 Days"},
        {RepeatSetOnBoot, 10, UnitSeconds, "Next Repeat: 10 Seconds after reboot"},
        {RepeatEvery, 1, UnitMonths, "Next Repeat: 1 Months"},
        {RepeatEvery, 3, 9, "Next Repeat: 3 Years"},
        {RepeatJustOnce, 2, UnitDays, ""},
        {RepeatDeleteAfter, 2, UnitDays, ""},
        {RepeatSelectedDays, 2, UnitDays, ""},
    };
    for (const Case& c : cases) {
        NotificationAlarm alarm{};
        alarm.repeatType = c.type;
        alarm.repeatInterval = c.interval;
        alarm.repeatUnit = c.unit;
        EXPECT_STREQ(planNotification(alarm, Normal).repeatLine, c.line);
    }
}

TEST(NotificationPlan, WhatOkAndTheCloseTimerRun) {
    for (uint32_t action = 0; action < kActionCount; ++action) {
        SCOPED_TRACE(action);
        // This relies on the wave actions being numbered first, up to ActionWaveOnly. A wave
        // action added behind other actions would be judged wrongly here.
        bool wave = action <= ActionWaveOnly;
        EXPECT_EQ(okRunsAction(action),
                  !wave && action != ActionWindowOnly && action != ActionMediaWindow);
        // The close timer differs from OK for the window-only and media-window actions: the
        // timer's answer is true for both, OK's is false.
        EXPECT_EQ(closeTimerRunsAction(action), !wave);
    }
}

TEST_F(NotificationTest, SnoozeSpansAreAddedToTheTimeOfThePress) {
    const uint32_t minutes[kSnoozeCount] = {5,   10,  15,  30,   60,   90,   120,
                                            240, 360, 720, 1440, 2880, 5760, 10080};
    // A minute is 600,000,000 units, so the last entry, 10080 minutes, comes to 6,048,000,000,000.
    for (uint32_t i = 0; i < kSnoozeCount; ++i)
        EXPECT_EQ(snoozeDuration(i), minutes[i] * 600'000'000ULL) << kDurationNames[i];
    EXPECT_EQ(snoozeDuration(13), 6'048'000'000'000ULL);
    // An index past the table takes the last span, a week, instead of reading beyond the fourteen
    // entries.
    EXPECT_EQ(snoozeDuration(40), snoozeDuration(13));

    // A week from the press, whatever the alarm's own time.
    int32_t slot = addTestAlarm({.repeatType = RepeatDeleteAfter});
    // With the alarm five days in the past, a week added to its own time would land only about two
    // days after the press, so the two ways of counting cannot be confused.
    writeAlarmTime(slot, localNowValue() - 5 * kTimeDay);
    setFakeTime(localNowValue() + 1234567);
    TimeValue press = localNowValue();
    ASSERT_TRUE(snoozeAlarm(13, slot));
    EXPECT_EQ(readAlarmTime(slot), press + 7 * kTimeDay);
}

TEST_F(NotificationTest, SnoozeMovesADeleteAfterAlarmAndCopiesAnyOther) {
    int32_t once = addTestAlarm({.repeatType = RepeatDeleteAfter, .text = "Once"});
    int32_t daily = addTestAlarm({.repeatType = RepeatEvery,
                                  .repeatInterval = 1,
                                  .text = "Daily",
                                  .target = "C:\\a.wav",
                                  .action = ActionPlayWaveFile,
                                  .flags = AlarmFlags::Log,
                                  .repeatUnit = UnitDays});
    TimeValue dailyTime = localNowValue() - kTimeHour;
    writeAlarmTime(daily, dailyTime);
    int32_t before = countRecords();
    // The exact comparisons below need the faked clock to stand still from here through both
    // presses.
    TimeValue now = localNowValue();

    ASSERT_TRUE(snoozeAlarm(0, once));
    EXPECT_EQ(readAlarmTime(once), now + 5 * kTimeMinute);
    EXPECT_EQ(countRecords(), before);

    // Index 2 is the 15 minute span. A repeating alarm must not be moved, or its schedule would
    // shift with the snooze, so a second record carries the snoozed time.
    ASSERT_TRUE(snoozeAlarm(2, daily));
    EXPECT_EQ(countRecords(), before + 1);
    EXPECT_EQ(readAlarmTime(daily), dailyTime);  // the original keeps its schedule
    EXPECT_EQ(readNumber(daily, FieldRepeatType), RepeatEvery);
    // The search starts one slot behind the original, which is itself in use and would otherwise
    // be found first. A result of -1 for no copy fails the next assertion.
    int32_t copy = findStatus(StatusInUse, daily + 1);
    ASSERT_GT(copy, daily);
    EXPECT_EQ(readAlarmTime(copy), now + 15 * kTimeMinute);
    // The copy rings once and is then removed by finishNotifiedAlarm, whatever the original's
    // repeat type.
    EXPECT_EQ(readNumber(copy, FieldRepeatType), RepeatDeleteAfter);
    char text[300];
    EXPECT_STREQ(readText(copy, FieldAlarmText, text, sizeof text), "Daily");
    EXPECT_STREQ(readText(copy, FieldTarget, text, sizeof text), "C:\\a.wav");
    EXPECT_EQ(readNumber(copy, FieldFlags), AlarmFlags::Log);
    EXPECT_EQ(readNumber(copy, FieldAction), ActionPlayWaveFile);
    EXPECT_STREQ(errorTrace.codes, "");
}

TEST_F(NotificationTest, SnoozeWithoutAFreeSlotNotesErrorZeroAndChangesNothing) {
    int32_t daily = addTestAlarm({.repeatType = RepeatEvery});
    closeFile(recordFile.file);  // nothing can be allocated any more
    EXPECT_FALSE(snoozeAlarm(0, daily));
    EXPECT_STREQ(errorTrace.codes, "0");
    // The database is opened again because the count needs an open file. A copy made in spite of
    // the error would show up as a third record.
    ASSERT_TRUE(openDatabase());
    EXPECT_EQ(countRecords(), 2);
}

TEST_F(NotificationTest, FinishDeletesOnlyDeleteAfterAlarms) {
    int32_t a = addTestAlarm({.repeatType = RepeatDeleteAfter});
    int32_t b = addTestAlarm({.repeatType = RepeatEvery});
    finishNotifiedAlarm(a, RepeatDeleteAfter);
    // The repeat type passed in differs from the stored one, yet neither is the delete-after type,
    // so the record stays in use.
    finishNotifiedAlarm(b, RepeatJustOnce);
    EXPECT_EQ(getStatus(a), StatusDeleted);
    EXPECT_EQ(getStatus(b), StatusInUse);
    // Neither call may leave the busy flag set, whether it deleted a record or not.
    EXPECT_FALSE(DatabaseBusy);
}

TEST_F(NotificationTest, ReadsWhatTheDialogShows) {
    int32_t slot = addTestAlarm({.repeatType = RepeatSetOnBoot,
                                 .repeatInterval = 4,
                                 .text = "Backup now",
                                 .action = ActionRunFile,
                                 .repeatSound = 1,
                                 .repeatUnit = UnitHours,
                                 .warnOrCutoff = 15});
    NotificationAlarm alarm = readNotificationAlarm(slot);
    EXPECT_EQ(alarm.action, ActionRunFile);
    EXPECT_EQ(alarm.repeatType, RepeatSetOnBoot);
    EXPECT_EQ(alarm.repeatSound, 1u);
    EXPECT_EQ(alarm.warnOrCutoff, 15u);
    EXPECT_STREQ(alarm.alarmText, "Backup now");
    EXPECT_STREQ(planNotification(alarm, Normal).repeatLine, "Next Repeat: 4 Hours after reboot");
    const TimeValue stored = 134'000'000'000'000'000ULL;
    writeAlarmTime(slot, stored);
    EXPECT_EQ(readNotificationAlarm(slot).dueTime, stored);

    // The scheduler's side of the hand-over, read with the alarm: its state,
    // and the occurrence timer 1 ran when the file lags behind it (a scan's
    // move not stored). A due time of another alarm or an older one is not it.
    scheduler.state = Resuming;
    // The scheduler's time replaces the stored one only when it belongs to this slot and is later.
    // A day ahead is shown, a day behind is not, and a due time of 0 loses to the stored time in
    // the same way.
    struct Case {
        int32_t dueRecord;
        TimeValue dueTime, shown;
    } cases[] = {
        {slot, stored + kTimeDay, stored + kTimeDay},
        {slot, stored - kTimeDay, stored},
        {slot, 0, stored},
        {slot + 1, stored + kTimeDay, stored},
    };
    for (const Case& c : cases) {
        scheduler.dueRecord = c.dueRecord;
        scheduler.dueTime = c.dueTime;
        const NotificationAlarm read = readNotificationAlarm(slot);
        EXPECT_EQ(read.dueTime, c.shown) << c.dueRecord << " " << c.dueTime;
        EXPECT_EQ(read.schedulerState, Resuming);
    }
}

// The line under the text: when the alarm was due, the day when it is not
// today, and how late a replayed one comes.
TEST(NotificationDueLine, TimeDayAndLateness) {
    const TimeValue due = civil(2026, 12, 21, 9, 0);
    // Lateness starts at a full minute, so 59 seconds add nothing, and parts that are zero are
    // left out: 49 hours read as 2 days and 1 hour without minutes. When now lies before the due
    // time, the day is still named but no lateness is given.
    struct Case {
        TimeValue now;
        const char* text;
    } cases[] = {
        {due, "Due at 09:00:00"},
        {due + 59 * kTimeSecond, "Due at 09:00:00"},
        {due + kTimeMinute, "Due at 09:00:00 (1 Mns late)"},
        {civil(2026, 12, 21, 11, 5), "Due at 09:00:00 (2 Hrs, 5 Mns late)"},
        {civil(2026, 12, 23, 10, 0), "Due at 09:00:00 on 21/12/2026 (2 Dys, 1 Hrs late)"},
        {civil(2026, 12, 20, 23, 59), "Due at 09:00:00 on 21/12/2026"},  // a clock set back
    };
    for (const Case& c : cases) {
        char line[160];
        dueLineText(due, c.now, line, sizeof line);
        EXPECT_STREQ(line, c.text);
    }
    // Sixteen bytes hold exactly the 15 characters of "Due at 09:00:00" and the terminator, so the
    // day that would follow for an alarm due tomorrow is cut off.
    char line[16];
    dueLineText(0, due, line, sizeof line);
    EXPECT_STREQ(line, "") << "no time, no line";
    dueLineText(due + kTimeDay, due, line, sizeof line);
    EXPECT_STREQ(line, "Due at 09:00:00") << "cut at the buffer";
}

}  // namespace
