// Daylight saving on simulated time: a zone that moves its clocks forward
// on 28 March 2027 (02:00 -> 03:00) and back on 31 October (03:00 -> 02:00),
// with alarms at local wall-clock times on either side and inside the change.
#include "schedule/wall_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_scheduler.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/user_interface.h"

namespace {

constexpr TimeValue kMs = 10'000;

// Central European rules: UTC+1, and UTC+2 from 01:00 UTC on the last Sunday
// of March to 01:00 UTC on the last Sunday of October.
void useCentralEuropeanZone() {
    fakeSystemClock.zoneChanges = {{0, static_cast<int64_t>(kTimeHour)},
                                   {civil(2027, 3, 28, 1), static_cast<int64_t>(2 * kTimeHour)},
                                   {civil(2027, 10, 31, 1), static_cast<int64_t>(kTimeHour)}};
}

TEST(WallClock, TheMomentTheLocalClockReachesATime) {
    resetFakePlatform();
    useCentralEuropeanZone();
    struct Case {
        const char* what;
        TimeValue fromUtc, local, expectUtc;
    };
    const Case cases[] = {
        {"no change on the way", civil(2027, 6, 1, 8), civil(2027, 6, 2, 10), civil(2027, 6, 2, 8)},
        {"beyond the spring change", civil(2027, 3, 27, 19), civil(2027, 3, 28, 8),
         civil(2027, 3, 28, 6)},
        {"just before the gap", civil(2027, 3, 27, 19), civil(2027, 3, 28, 1, 59),
         civil(2027, 3, 28, 0, 59)},
        {"in the gap: at its end", civil(2027, 3, 27, 19), civil(2027, 3, 28, 2, 30),
         civil(2027, 3, 28, 1)},
        {"the gap's end itself", civil(2027, 3, 27, 19), civil(2027, 3, 28, 3),
         civil(2027, 3, 28, 1)},
        {"beyond the autumn change", civil(2027, 10, 30, 18), civil(2027, 10, 31, 8),
         civil(2027, 10, 31, 7)},
        {"shown twice: the first time", civil(2027, 10, 30, 18), civil(2027, 10, 31, 2, 30),
         civil(2027, 10, 31, 0, 30)},
        {"shown twice, from the second hour", civil(2027, 10, 31, 1, 10),
         civil(2027, 10, 31, 2, 30), civil(2027, 10, 31, 1, 30)},
        {"already read", civil(2027, 10, 31, 1, 10), civil(2027, 10, 31, 2, 5),
         civil(2027, 10, 31, 1, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimeValue utc = 0;
        ASSERT_TRUE(wallClockMoment(c.local, c.fromUtc, &utc));
        EXPECT_EQ(utc, c.expectUtc);
    }
    EXPECT_EQ(wallClockReading(civil(2027, 3, 28, 2, 30)), civil(2027, 3, 28, 3));
    EXPECT_EQ(wallClockReading(civil(2027, 10, 31, 2, 30)), civil(2027, 10, 31, 2, 30));

    // In the second showing of 02:00-03:00 the clock is behind what it has
    // shown; a clock set back by hand is not.
    setFakeUtc(civil(2027, 10, 31, 1, 10));
    EXPECT_TRUE(wallClockShownRecently(civil(2027, 10, 31, 2, 50)));
    EXPECT_FALSE(wallClockShownRecently(civil(2027, 10, 31, 3, 10)));
    EXPECT_EQ(scanTimeAtNow(civil(2027, 10, 31, 2, 50), fakeNow()), civil(2027, 10, 31, 2, 50));
    EXPECT_EQ(scanTimeAtNow(civil(2027, 10, 31, 3, 10), fakeNow()), fakeNow());
}

// --- the scheduler across the changes ---------------------------------------

struct Firing {
    int alarm;        // index into the case's alarms
    TimeValue local;  // the occurrence that ran
    TimeValue utc;    // when
};

struct DstCase {
    const char* name;
    std::vector<AlarmSpec> alarms;
    TimeValue startUtc, untilUtc;
    TimeValue restartEndUtc = 0, restartStartUtc = 0;  // the program ends and starts again
    std::vector<Firing> expect;
};

AlarmSpec daily(TimeValue t) {
    return {.repeatType = RepeatEvery, .time = t, .repeatInterval = 1, .repeatUnit = UnitDays};
}
AlarmSpec quarterHourly(TimeValue t) {
    return {.repeatType = RepeatEvery, .time = t, .repeatInterval = 15, .repeatUnit = UnitMinutes};
}
AlarmSpec once(TimeValue t) { return {.time = t}; }

// One case on a fresh database: started with nothing missed; no clock-change
// message comes at either change.
void runDstCase(const DstCase& c) {
    resetSchedulerSim();
    TempDirectory dir("tockwise-dst");
    ASSERT_TRUE(openSimDatabase(dir));
    useCentralEuropeanZone();
    std::vector<int32_t> slots;
    for (const AlarmSpec& a : c.alarms) slots.push_back(addSimAlarm(a));
    setFakeUtc(c.startUtc);
    settings.lastScanTime = fakeNow();
    scheduler.state = StartingUp;
    uiSetTimer(RescanTimer, 2000);
    if (c.restartEndUtc) {
        runUntilUtc(c.restartEndUtc);
        endRun();
        setFakeUtc(c.restartStartUtc);
        startRun();
    }
    runUntilUtc(c.untilUtc);
    closeFile(recordFile.file);

    ASSERT_EQ(sim.handOvers.size(), c.expect.size());
    for (size_t i = 0; i < c.expect.size(); ++i) {
        SCOPED_TRACE("firing " + std::to_string(i));
        const HandOver& h = sim.handOvers[i];
        EXPECT_EQ(h.slot, slots[c.expect[i].alarm]);
        EXPECT_EQ(h.alarmTime, c.expect[i].local);
        // On time; alarms due together follow each other 102 ms apart.
        EXPECT_GE(h.atUtc, c.expect[i].utc);
        EXPECT_LE(h.atUtc, c.expect[i].utc + 250 * kMs);
    }
}

TEST(DaylightSaving, AlarmsFireAtTheirWallClockTimeOnceEach) {
    const DstCase cases[] = {

        DstCase{"SpringForwardDaily",
                {daily(civil(2027, 3, 28, 8))},
                civil(2027, 3, 27, 19),
                civil(2027, 3, 29, 12),
                0,
                0,
                {{0, civil(2027, 3, 28, 8), civil(2027, 3, 28, 6)},
                 {0, civil(2027, 3, 29, 8), civil(2027, 3, 29, 6)}}},
        DstCase{"FallBackDaily",
                {daily(civil(2027, 10, 31, 8))},
                civil(2027, 10, 30, 18),
                civil(2027, 11, 1, 12),
                0,
                0,
                {{0, civil(2027, 10, 31, 8), civil(2027, 10, 31, 7)},
                 {0, civil(2027, 11, 1, 8), civil(2027, 11, 1, 7)}}},
        // 02:00-03:00 does not exist: what falls in it comes at 03:00, each
        // alarm once, and the quarter-hourly alarm once for all its times there.
        DstCase{"TimesInTheSpringGapComeAtItsEnd",
                {daily(civil(2027, 3, 28, 2, 30)), once(civil(2027, 3, 28, 2, 45)),
                 quarterHourly(civil(2027, 3, 28, 1, 45))},
                civil(2027, 3, 28, 0, 30),
                civil(2027, 3, 28, 1, 20),
                0,
                0,
                {{2, civil(2027, 3, 28, 1, 45), civil(2027, 3, 28, 0, 45)},
                 {2, civil(2027, 3, 28, 2), civil(2027, 3, 28, 1)},
                 {0, civil(2027, 3, 28, 2, 30), civil(2027, 3, 28, 1)},
                 {1, civil(2027, 3, 28, 2, 45), civil(2027, 3, 28, 1)},
                 {2, civil(2027, 3, 28, 3, 15), civil(2027, 3, 28, 1, 15)}}},
        // 02:00-03:00 comes twice: everything in it runs the first time only.
        DstCase{"TimesShownTwiceInAutumnRunOnce",
                {quarterHourly(civil(2027, 10, 31, 2, 15)), daily(civil(2027, 10, 31, 2, 30)),
                 once(civil(2027, 10, 31, 2, 40))},
                civil(2027, 10, 30, 23, 50),
                civil(2027, 10, 31, 2, 5),
                0,
                0,
                {{0, civil(2027, 10, 31, 2, 15), civil(2027, 10, 31, 0, 15)},
                 {0, civil(2027, 10, 31, 2, 30), civil(2027, 10, 31, 0, 30)},
                 {1, civil(2027, 10, 31, 2, 30), civil(2027, 10, 31, 0, 30)},
                 {2, civil(2027, 10, 31, 2, 40), civil(2027, 10, 31, 0, 40)},
                 {0, civil(2027, 10, 31, 2, 45), civil(2027, 10, 31, 0, 45)},
                 {0, civil(2027, 10, 31, 3), civil(2027, 10, 31, 2)}}},
        // Ended in the first 02:00-03:00 and started in the second: the start
        // replays nothing that ran and does not take the clock as set back.
        DstCase{"RestartedInTheHourShownTwice",
                {once(civil(2027, 10, 31, 2, 30)), once(civil(2027, 10, 31, 3, 10))},
                civil(2027, 10, 31, 0),
                civil(2027, 10, 31, 3),
                civil(2027, 10, 31, 0, 50),
                civil(2027, 10, 31, 1, 10),
                {{0, civil(2027, 10, 31, 2, 30), civil(2027, 10, 31, 0, 30)},
                 {1, civil(2027, 10, 31, 3, 10), civil(2027, 10, 31, 2, 10)}}}};
    for (const DstCase& c : cases) {
        SCOPED_TRACE(c.name);
        runDstCase(c);
    }
}

}  // namespace
