// The summary of a replay: what a start-up or a resume replay ran or passed
// over, shown once when the replay ends, and nothing when nothing was missed.
#include "schedule/missed_alarms.h"

#include <gtest/gtest.h>

#include "fake_scheduler.h"
#include "schedule/due_handling.h"
#include "schedule/scheduler_state.h"
#include "scheduler_fixture.h"
#include "storage/alarm_record.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/user_interface.h"

namespace {

using MissedSummary = SchedulerFixture;

// The program was last running at 08:00 and starts at 12:00, so the window is those four hours.
// "Long before" lies ahead of it and "Later" has not come due, so neither is listed, while a
// disabled alarm inside the window is.
TEST_F(MissedSummary, AStartUpReplayListsWhatRanAndWhatWasPassedOverAndWhy) {
    // Needed for the "Off" alarm: with this setting a missed shutdown is passed over instead of
    // run.
    settings.saferShutdown = 1;
    addSimAlarm({.time = civil(2026, 12, 21, 9), .text = "Tea"});
    addSimAlarm({.time = civil(2026, 12, 21, 10), .text = "Walk", .flags = AlarmFlags::Casual});
    addSimAlarm({.time = civil(2026, 12, 21, 11), .text = "Off", .action = ActionShutdown});
    addSimAlarm({.enabled = 0, .time = civil(2026, 12, 21, 11, 15), .text = "Asleep"});
    addSimAlarm({.repeatType = RepeatEvery,
                 .time = civil(2026, 12, 21, 11, 30),
                 .repeatInterval = 1,
                 .text = "Daily",
                 .repeatUnit = UnitDays});
    addSimAlarm({.enabled = 0, .time = civil(2026, 12, 1), .text = "Long before"});
    addSimAlarm({.time = civil(2026, 12, 21, 15), .text = "Later"});

    start(civil(2026, 12, 21, 12), civil(2026, 12, 21, 8));
    runUntil(civil(2026, 12, 21, 12, 0, 5));
    ASSERT_EQ(scheduler.state, Normal);
    ASSERT_EQ(fake.missedSummaries.size(), 1u);
    // The third column is how late the alarm ran: 09:00:00 to 12:00:02 is 3 hours and 2 seconds.
    // It stays empty for alarms that did not run.
    EXPECT_EQ(fake.missedSummaries[0],
              (std::vector<std::string>{
                  "Tea | 09:00:00 on 21/12/2026 | 3 Hrs, 2 Scs | Ran",
                  "Walk | 10:00:00 on 21/12/2026 |  | Passed over: Casual",
                  "Off | 11:00:00 on 21/12/2026 |  | Passed over: Safer Shut",
                  "Asleep | 11:15:00 on 21/12/2026 |  | Passed over: disabled",
                  "Daily | 11:30:00 on 21/12/2026 | 30 Mns, 2 Scs | Ran",
              }));
    // Once: the scans after the replay add nothing.
    runUntil(civil(2026, 12, 21, 15, 1));
    // "Later" came due at 15:00 in the meantime, but on time, so it starts no new summary.
    EXPECT_EQ(fake.missedSummaries.size(), 1u);
}

TEST_F(MissedSummary, NothingMissedShowsNothingAndAResumeReplayHasItsOwn) {
    addSimAlarm({.repeatType = RepeatEvery,
                 .time = civil(2026, 12, 21, 13),
                 .repeatInterval = 1,
                 .text = "Daily",
                 .repeatUnit = UnitDays});
    start(civil(2026, 12, 21, 12), civil(2026, 12, 21, 11));
    runUntil(civil(2026, 12, 21, 12, 0, 5));
    EXPECT_TRUE(fake.missedSummaries.empty());

    // Asleep from 12:30 until 15:00 the next day: the daily alarm ran once, late.
    runUntil(civil(2026, 12, 21, 12, 30));
    onPowerSuspend();
    // Sleeps for 26 and a half hours, long enough to cover the daily alarm at 13:00 on two days.
    sleepMachine(civil(2026, 12, 22, 15) - civil(2026, 12, 21, 12, 30));
    onPowerResume();
    runUntil(civil(2026, 12, 22, 15, 0, 5));
    ASSERT_EQ(fake.missedSummaries.size(), 1u);
    ASSERT_EQ(fake.missedSummaries[0].size(), 1u);
    // Both occurrences give a single line, dated by the first: 13:00 on the 21st to 15:00 on the
    // 22nd is 1 day and 2 hours.
    EXPECT_EQ(fake.missedSummaries[0][0], "Daily | 13:00:00 on 21/12/2026 | 1 Dys, 2 Hrs | Ran");
}

}  // namespace
