// "Wake the computer for alarms": its small settings file, and the wake
// timer following the scheduler through every state it can be in.
#include "schedule/wake_for_alarms.h"

#include <gtest/gtest.h>

#include "fake_scheduler.h"
#include "fake_wake_timer.h"
#include "schedule/alarm_scan.h"
#include "schedule/due_handling.h"
#include "schedule/scheduler_state.h"
#include "scheduler_fixture.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/extra_settings.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/text.h"
#include "util/user_interface.h"

namespace {

TEST(ExtraSettings, ReadsItsLinesKeepsOthersAndWritesThemBack) {
    const struct {
        const char* text;
        bool wake;
        size_t others;
    } cases[] = {
        {"", false, 0},
        {"WakeForAlarms=1\r\n", true, 0},
        {"  WakeForAlarms = 1 \n", true, 0},
        {"WakeForAlarms=yes\r\n", false, 0},  // unreadable: the default
        {"WakeForAlarms=0\r\nLaterOption=7\r\n; a note\r\n", false, 2},
    };
    for (const auto& c : cases) {
        const ExtraSettings v = parseExtraSettings(c.text);
        EXPECT_EQ(v.wakeForAlarms, c.wake) << c.text;
        EXPECT_EQ(v.otherLines.size(), c.others) << c.text;
        const ExtraSettings again = parseExtraSettings(formatExtraSettings(v));
        EXPECT_EQ(again.wakeForAlarms, v.wakeForAlarms);
        EXPECT_EQ(again.otherLines, v.otherLines);
    }
}

TEST(ExtraSettings, TheLastAlarmRunIsReadOnlyWhole) {
    const struct {
        const char* value;
        AlarmRunMark mark;
    } cases[] = {
        {"12,133456789012345678,9f3a0c", {12, 133456789012345678u, 0x9f3a0c}},
        {"0,1,ffffffffffffffff", {0, 1, ~uint64_t{0}}},
        {"-1,5,ab", {}},
        {"3,5", {}},
        {"3,5,zz", {}},
        {"3,5,ab junk", {}},
        {"2147483648,5,ab", {}},
    };
    for (const auto& c : cases) {
        const ExtraSettings v = parseExtraSettings(std::string("LastAlarmRun=") + c.value + "\r\n");
        EXPECT_EQ(v.lastAlarmRun, c.mark) << c.value;
        EXPECT_TRUE(v.otherLines.empty()) << c.value;
        EXPECT_EQ(parseExtraSettings(formatExtraSettings(v)).lastAlarmRun, c.mark) << c.value;
    }
}

TEST(ExtraSettings, LoadAndSaveInTheDataDirectory) {
    resetSchedulerSim();
    TempDirectory dir{"tockwise-extra"};
    ASSERT_TRUE(dir.ok());
    copyText(dir.program().c_str(), dataLocations.dataDirectory);
    loadExtraSettings();  // no file yet: the defaults
    EXPECT_FALSE(extraSettings.wakeForAlarms);
    ASSERT_TRUE(writeFileBytes(dir.host() + "Tockwise.ini", "Later=1\r\n"));
    loadExtraSettings();
    extraSettings.wakeForAlarms = true;
    ASSERT_TRUE(saveExtraSettings());
    EXPECT_EQ(readFileBytes(dir.host() + "Tockwise.ini"), "WakeForAlarms=1\r\nLater=1\r\n");
    extraSettings = ExtraSettings{};
    loadExtraSettings();
    EXPECT_TRUE(extraSettings.wakeForAlarms);
    // A directory that cannot take the file: false, and nothing claimed saved.
    copyText((dir.program() + "missing\\").c_str(), dataLocations.dataDirectory);
    EXPECT_FALSE(saveExtraSettings());
}

class WakeTimer : public SchedulerFixture {
  protected:
    void SetUp() override {
        SchedulerFixture::SetUp();
        fakeSystemClock.localMinusUtc = static_cast<int64_t>(kTimeHour);  // one hour east
        extraSettings.wakeForAlarms = true;
    }
};

TEST_F(WakeTimer, FollowsTheNextAlarmAndEveryChangeOfTheSchedule) {
    const int32_t first = addSimAlarm({.time = civil(2026, 12, 21, 10, 30)});
    addSimAlarm({.time = civil(2026, 12, 23, 6, 45)});
    running(civil(2026, 12, 21, 10));
    ASSERT_TRUE(fakeWakeTimer.set);
    EXPECT_EQ(fakeWakeTimer.utcDue, civil(2026, 12, 21, 9, 30));  // the alarm's moment in UTC

    // After it ran, the next one; one run alarm keeps the machine up.
    runUntil(civil(2026, 12, 21, 10, 31));
    ASSERT_EQ(sim.handOvers.size(), 1u);
    EXPECT_EQ(sim.handOvers[0].slot, first);
    EXPECT_EQ(fakeWakeTimer.utcDue, civil(2026, 12, 23, 5, 45));
    EXPECT_EQ(fakeWakeTimer.idleResets, 1);

    // scheduler.paused or switched off: no wake; back on, the alarm's time again.
    scheduler.paused = true;
    scanAlarms();
    EXPECT_FALSE(fakeWakeTimer.set);
    scheduler.paused = false;
    scanAlarms();
    EXPECT_TRUE(fakeWakeTimer.set);
    settings.alarmsEnabled = 0;
    scanAlarms();
    EXPECT_FALSE(fakeWakeTimer.set);
    settings.alarmsEnabled = 1;

    // The option off: the timer is cancelled at the next scan and never set.
    scanAlarms();
    ASSERT_TRUE(fakeWakeTimer.set);
    extraSettings.wakeForAlarms = false;
    const int sets = fakeWakeTimer.sets;
    scanAlarms();
    EXPECT_FALSE(fakeWakeTimer.set);
    runUntil(civil(2026, 12, 23, 7));
    EXPECT_EQ(fakeWakeTimer.sets, sets);
    EXPECT_EQ(fakeWakeTimer.idleResets, 1);
}

// A subtle alarm is only left out of the tray tip: it wakes the machine too.
TEST_F(WakeTimer, ASubtleAlarmWakesForItsOwnTime) {
    addSimAlarm({.time = civil(2026, 12, 21, 10, 30), .flags = AlarmFlags::Subtle});
    addSimAlarm({.time = civil(2026, 12, 21, 11)});
    running(civil(2026, 12, 21, 10));
    ASSERT_TRUE(fakeWakeTimer.set);
    EXPECT_EQ(fakeWakeTimer.utcDue, civil(2026, 12, 21, 9, 30));
}

TEST_F(WakeTimer, AnExclusionZoneWakesForItsEndAndNoAlarmMeansNoWake) {
    settings.exclusionEnabled = 1;
    settings.exclusionStart = civil(2001, 1, 1, 12);
    settings.exclusionEnd = civil(2001, 1, 1, 13);
    addSimAlarm({.time = civil(2026, 12, 21, 12, 30)});
    running(civil(2026, 12, 21, 11));
    EXPECT_EQ(fakeWakeTimer.utcDue, civil(2026, 12, 21, 11, 30));
    // Held back by the zone: woken for the minute the zone ends, to replay it.
    runUntil(civil(2026, 12, 21, 12, 31));
    EXPECT_TRUE(sim.handOvers.empty());
    ASSERT_TRUE(fakeWakeTimer.set);
    EXPECT_EQ(fakeWakeTimer.utcDue, civil(2026, 12, 21, 12, 1));
    runUntil(civil(2026, 12, 21, 13, 2));
    EXPECT_EQ(sim.handOvers.size(), 1u);
    EXPECT_FALSE(fakeWakeTimer.set);  // nothing left to wake for
}

}  // namespace
