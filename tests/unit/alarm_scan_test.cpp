// The scan, arming and due handling driven through the real timer handlers
// on simulated time.
#include "schedule/alarm_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fake_file_seam.h"
#include "fake_platform.h"
#include "fake_scheduler.h"
#include "schedule/alarm_list.h"
#include "schedule/alarm_runner.h"
#include "schedule/alarm_snapshot.h"
#include "schedule/due_handling.h"
#include "schedule/next_occurrence.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "scheduler_fixture.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/extra_settings.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/error_trace.h"
#include "util/user_interface.h"

namespace {

constexpr TimeValue kMs = 10'000;

class Scheduler : public SchedulerFixture {
  protected:  // Filler records, so that alarms land in the slots a case names.
    void fillTo(int32_t slot) {
        while (recordFile.capacity <= static_cast<uint32_t>(slot) || getStatus(slot) != StatusInUse)
            addSimAlarm({.enabled = 0});
    }
    int32_t alarmIn(int32_t slot, const AlarmSpec& a) {
        fillTo(slot);
        writeAlarm(slot, a);
        return slot;
    }
    // The program ended without a word (killed, the power gone) and started
    // again at now: all that is left of the run is what its files hold.
    void startAgainAfterAKill(TimeValue now) {
        char data[kPathSize], database[kPathSize];
        copyText(dataLocations.dataDirectory, data);
        copyText(dataLocations.databasePath, database);
        resetSchedulerSim();
        copyText(data, dataLocations.dataDirectory);
        copyText(database, dataLocations.databasePath);
        ASSERT_TRUE(openDatabase());
        ASSERT_EQ(loadSettings(dataLocations.dataDirectory), SettingsLoaded);
        loadExtraSettings();
        settings.alarmsEnabled = 1;
        start(now, settings.lastScanTime);
    }
};

TEST_F(Scheduler, AlarmsDueTogetherRunInSlotOrderOneEach) {
    const TimeValue t = civil(2026, 12, 21, 10);
    alarmIn(7, {.time = t});
    alarmIn(3, {.time = t});
    running(civil(2026, 12, 21, 9));
    ASSERT_EQ(fake.timers.count(AlarmTimer), 1u);
    EXPECT_EQ(fake.timers[AlarmTimer], 3600u * 1000 - 2000);
    EXPECT_EQ(scheduler.dueRecord, 3);

    runUntil(t + 60 * kTimeSecond);
    EXPECT_EQ(handed(), (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(sim.handOvers[0].at, t);
    EXPECT_LE(sim.handOvers[1].at - t, 102 * kMs) << "the tie runs right after the rescan";
    EXPECT_EQ(settings.lastScanTime, t);
}

TEST_F(Scheduler, FarAlarmsWaitOnTheLongRescanNearOnesOnTimerOne) {
    const TimeValue now = civil(2026, 12, 21, 9);
    const int32_t far = addSimAlarm({.time = now + 5 * kTimeDay});
    running(now);
    EXPECT_EQ(fake.timers.count(AlarmTimer), 0u);
    EXPECT_EQ(fake.timers[RescanTimer], 50'000'000u);
    EXPECT_TRUE(scheduler.alarmArmed);

    // Each long wait rescans; once within 4.97 days timer 1 gets the exact count.
    runUntil(now + kTimeDay);
    ASSERT_EQ(fake.timers.count(AlarmTimer), 1u);
    EXPECT_EQ(fake.timerDue[AlarmTimer], now + 5 * kTimeDay);
    runUntil(now + 6 * kTimeDay);
    EXPECT_EQ(handed(), std::vector<int32_t>{far});
    EXPECT_EQ(sim.handOvers[0].at, now + 5 * kTimeDay);

    // Four days: timer 1 at once, to the millisecond.
    const TimeValue later = fakeNow();
    addSimAlarm({.time = later + 4 * kTimeDay + 123 * kMs});
    scanAlarms();
    EXPECT_EQ(fake.timers[AlarmTimer], 4u * 86'400'000 + 123);
}

TEST_F(Scheduler, StartUpReplaysMissedAlarmsExceptCasualAndShutdownKinds) {
    settings.saferShutdown = 1;
    const int32_t plain = addSimAlarm({.time = civil(2026, 12, 21, 9)});
    addSimAlarm({.time = civil(2026, 12, 21, 10), .flags = AlarmFlags::Casual});
    addSimAlarm({.time = civil(2026, 12, 21, 11), .action = ActionShutdown});
    const int32_t sync =
        addSimAlarm({.time = civil(2026, 12, 21, 11, 30), .action = ActionSyncTime});
    const int32_t next = addSimAlarm({.time = civil(2026, 12, 21, 15)});

    start(civil(2026, 12, 21, 12), civil(2026, 12, 21, 8));
    runUntil(civil(2026, 12, 21, 12, 0, 5));
    EXPECT_EQ(handed(), (std::vector<int32_t>{plain, sync}));
    EXPECT_EQ(scheduler.state, Normal);
    EXPECT_EQ(scheduler.dueRecord, next);
    EXPECT_EQ(fake.timerDue[AlarmTimer], civil(2026, 12, 21, 15));
    // Replays fall due 2 ms after each scan that finds them.
    EXPECT_EQ(sim.handOvers[0].at, civil(2026, 12, 21, 12) + 2002 * kMs);
}

TEST_F(Scheduler, TheClockSetBackDuringCatchUpPullsTheScanTimeBack) {
    addSimAlarm({.time = civil(2026, 12, 21, 9)});
    start(civil(2026, 12, 21, 12), civil(2026, 12, 21, 8));
    runNextTimer(civil(2026, 12, 21, 13));  // the first scan finds 09:00 and arms it
    ASSERT_EQ(scheduler.state, StartingUp);
    runNextTimer(civil(2026, 12, 21, 13));  // 09:00 runs: lastScanTime = 09:00
    ASSERT_EQ(settings.lastScanTime, civil(2026, 12, 21, 9));
    setFakeTime(civil(2026, 12, 21, 8, 30));
    scanAlarms();
    EXPECT_EQ(settings.lastScanTime, civil(2026, 12, 21, 8, 30)) << "pulled back to now";
    // ... and saved at once.
    closeFile(recordFile.file);
    Settings saved = settings;
    std::memset(&settings, 0, sizeof settings);
    ASSERT_GE(loadSettings(dataLocations.dataDirectory), SettingsLoaded);
    EXPECT_EQ(settings.lastScanTime, saved.lastScanTime);
}

TEST_F(Scheduler, ExclusionZoneHoldsBackAndReplaysEachAlarmOnceWhenItEnds) {
    settings.exclusionEnabled = 1;
    settings.exclusionStart = civil(2001, 1, 1, 12);
    settings.exclusionEnd = civil(2001, 1, 1, 13);  // its last minute is inside
    const int32_t before = addSimAlarm({.time = civil(2026, 12, 21, 11)});
    const int32_t everyTen = addSimAlarm({.repeatType = RepeatEvery,
                                          .time = civil(2026, 12, 21, 12, 10),
                                          .repeatInterval = 10,
                                          .repeatUnit = UnitMinutes});
    const int32_t monday = addSimAlarm({.repeatType = RepeatSelectedDays,
                                        .time = civil(2026, 12, 21, 12, 15),
                                        .weekDays = {0, 1, 0, 0, 0, 0, 0}});
    const int32_t inside = addSimAlarm({.time = civil(2026, 12, 21, 12, 30)});
    const int32_t casual = addSimAlarm({.repeatType = RepeatEvery,
                                        .time = civil(2026, 12, 21, 12, 40),
                                        .repeatInterval = 1,
                                        .flags = AlarmFlags::Casual,
                                        .repeatUnit = UnitDays});
    const int32_t daily = addSimAlarm({.repeatType = RepeatEvery,
                                       .time = civil(2026, 12, 21, 12, 45),
                                       .repeatInterval = 1,
                                       .repeatUnit = UnitDays});
    const int32_t after = addSimAlarm({.time = civil(2026, 12, 21, 13, 30)});
    running(civil(2026, 12, 21, 10));

    runUntil(civil(2026, 12, 21, 13, 0, 59));
    EXPECT_EQ(handed(), std::vector<int32_t>{before});
    EXPECT_EQ(scheduler.state, Deferring);
    // Held back, the repeating alarms keep their time for the replay.
    EXPECT_EQ(readAlarmTime(everyTen), civil(2026, 12, 21, 12, 10));
    EXPECT_EQ(readAlarmTime(daily), civil(2026, 12, 21, 12, 45));

    // The minute after the zone: each held-back alarm runs once, in time
    // order, Casual ones excepted; then the repeating ones move on.
    runUntil(civil(2026, 12, 21, 13, 1, 5));
    EXPECT_EQ(handed(), (std::vector<int32_t>{before, everyTen, monday, inside, daily}));
    EXPECT_EQ(scheduler.state, Normal);
    EXPECT_GE(sim.handOvers[1].at, civil(2026, 12, 21, 13, 1));
    EXPECT_LE(sim.handOvers.back().at, civil(2026, 12, 21, 13, 1, 1));
    EXPECT_EQ(readAlarmTime(everyTen), civil(2026, 12, 21, 13, 10));
    EXPECT_EQ(readAlarmTime(monday), civil(2026, 12, 28, 12, 15));
    EXPECT_EQ(readAlarmTime(casual), civil(2026, 12, 22, 12, 40));
    EXPECT_EQ(readAlarmTime(daily), civil(2026, 12, 22, 12, 45));

    runUntil(civil(2026, 12, 21, 13, 35));
    EXPECT_EQ(handed(), (std::vector<int32_t>{before, everyTen, monday, inside, daily, everyTen,
                                              everyTen, everyTen, after}));
    EXPECT_EQ(sim.handOvers.back().at, civil(2026, 12, 21, 13, 30) + 102 * kMs);
}

TEST_F(Scheduler, AnEditDuringTheZoneLeavesTheHeldBackAlarmsForTheirReplay) {
    settings.exclusionEnabled = 1;
    settings.exclusionStart = civil(2001, 1, 1, 12);
    settings.exclusionEnd = civil(2001, 1, 1, 13);
    const int32_t daily = addSimAlarm({.repeatType = RepeatEvery,
                                       .time = civil(2026, 12, 21, 12, 30),
                                       .repeatInterval = 1,
                                       .repeatUnit = UnitDays});
    running(civil(2026, 12, 21, 12));
    runUntil(civil(2026, 12, 21, 12, 40));
    ASSERT_EQ(scheduler.state, Deferring);
    // The editor saves another alarm: it moves the alarms past now.
    const int32_t edited = addSimAlarm({.time = civil(2026, 12, 22, 9)});
    ASSERT_TRUE(tryAcquireDatabase());
    advanceAlarms(fakeNow());
    releaseDatabase();
    scanNowOrSoon();
    EXPECT_EQ(readAlarmTime(daily), civil(2026, 12, 21, 12, 30));

    runUntil(civil(2026, 12, 21, 13, 2));
    EXPECT_EQ(handed(), std::vector<int32_t>{daily});
    EXPECT_EQ(readAlarmTime(daily), civil(2026, 12, 22, 12, 30));
    EXPECT_EQ(scheduler.dueRecord, edited);
}

TEST_F(Scheduler, PauseHoldsAlarmsUntilItEnds) {
    settings.defaultPauseIndex = 3;  // "30 Mn"
    const int32_t once = addSimAlarm({.time = civil(2026, 12, 21, 10, 10)});
    const int32_t daily = addSimAlarm({.repeatType = RepeatEvery,
                                       .time = civil(2026, 12, 21, 10, 10),
                                       .repeatInterval = 1,
                                       .repeatUnit = UnitDays});
    running(civil(2026, 12, 21, 10));

    setFakeTime(civil(2026, 12, 21, 10, 2));
    fake.boxAnswers = {BoxFirstButton};
    togglePause();
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].line1, "This will disable alarms for 30 Mn");
    EXPECT_EQ(fake.boxes[0].line3, "Are you sure that you want to do this?");
    EXPECT_TRUE(scheduler.paused);
    EXPECT_EQ(fake.timers.count(AlarmTimer), 0u);
    EXPECT_EQ(fake.trayTips.back(), "Alarms Paused until 10:32:00 on 21/12/2026");

    runUntil(civil(2026, 12, 21, 11));
    // The one-time alarm runs when the pause ends; the daily one moves on.
    EXPECT_EQ(handed(), std::vector<int32_t>{once});
    EXPECT_EQ(sim.handOvers[0].at, civil(2026, 12, 21, 10, 32) + 2 * kMs);
    EXPECT_FALSE(scheduler.paused);
    EXPECT_EQ(readAlarmTime(daily), civil(2026, 12, 22, 10, 10));

    // Declined: nothing changes, the next alarm stays armed.
    fake.boxAnswers = {BoxSecondButton};
    togglePause();
    EXPECT_FALSE(scheduler.paused);
    EXPECT_EQ(fake.timerDue[AlarmTimer], civil(2026, 12, 22, 10, 10));
    // Resume without a question.
    fake.boxAnswers = {BoxFirstButton};
    togglePause();
    ASSERT_TRUE(scheduler.paused);
    const size_t boxes = fake.boxes.size();
    togglePause();
    EXPECT_FALSE(scheduler.paused);
    EXPECT_EQ(fake.boxes.size(), boxes);
    EXPECT_EQ(fake.timers.count(PauseTimer), 0u);
    EXPECT_EQ(fake.timerDue[AlarmTimer], civil(2026, 12, 22, 10, 10));
}

TEST_F(Scheduler, BusyDatabaseRetriesTimerOneAndTheRescan) {
    const TimeValue t = civil(2026, 12, 21, 10);
    const int32_t a = addSimAlarm({.time = t});
    running(civil(2026, 12, 21, 9));
    setFakeTime(t);
    DatabaseBusy = true;
    dispatchTimer(AlarmTimer);
    EXPECT_TRUE(sim.handOvers.empty());
    EXPECT_EQ(fake.timers[AlarmTimer], 100u);
    DatabaseBusy = false;
    runNextTimer(t + kTimeSecond);
    EXPECT_EQ(handed(), std::vector<int32_t>{a});

    // Timer 2 against a busy database: one second later (after the 3 s wait).
    fake.sleepAdvancesClock = false;
    windowState.listRefreshRequested = false;
    DatabaseBusy = true;
    dispatchTimer(RescanTimer);
    EXPECT_EQ(fake.timers[RescanTimer], 1000u);
    EXPECT_FALSE(windowState.listRefreshRequested);
    // Held by the list's sort, which asks for a scan at its end: no wait.
    windowState.listSortRunning = true;
    const uint64_t slept = fake.sleptMilliseconds;
    dispatchTimer(RescanTimer);
    EXPECT_EQ(fake.sleptMilliseconds, slept);
    EXPECT_EQ(fake.timers[RescanTimer], 1000u);
    windowState.listSortRunning = false;
    DatabaseBusy = false;
}

TEST_F(Scheduler, TheRouteFollowsTheActionAndDeleteAfterGoesOnTheDirectOne) {
    const TimeValue t = civil(2026, 12, 21, 10);
    struct {
        uint32_t action, warn;
        bool dialog;
    } routes[] = {
        {ActionRunFile, 0, false},    {ActionRunFile, 10, true},     {ActionWallpaper, 10, false},
        {ActionWaveOnly, 5, false},   {ActionPlayWaveFile, 0, true}, {ActionShutdown, 0, false},
        {ActionMediaWindow, 0, true}, {ActionRandomMedia, 3, false},
    };
    for (const auto& r : routes)
        addSimAlarm({.time = t, .action = r.action, .warnOrCutoff = r.warn});
    const int32_t gone =
        addSimAlarm({.repeatType = RepeatDeleteAfter, .time = t, .action = ActionWaveOnly});
    running(civil(2026, 12, 21, 9));
    runUntil(t + kTimeMinute);
    ASSERT_EQ(sim.handOvers.size(), std::size(routes) + 1);
    for (size_t i = 0; i < std::size(routes); ++i)
        EXPECT_EQ(sim.handOvers[i].dialog, routes[i].dialog) << routes[i].action;
    EXPECT_EQ(getStatus(gone), StatusDeleted) << "played and deleted at once";
    EXPECT_STREQ(errorTrace.codes, "");
}

TEST_F(Scheduler, DeleteAfterKeptWhenTheDatabaseStaysBusyRecordsCodeTwo) {
    const TimeValue t = civil(2026, 12, 21, 10);
    const int32_t a =
        addSimAlarm({.repeatType = RepeatDeleteAfter, .time = t, .action = ActionWaveOnly});
    running(civil(2026, 12, 21, 9));
    // The action keeps the database for longer than the 3 s wait.
    installAlarmRunner({nullptr, [](int32_t) { DatabaseBusy = true; }});
    fake.onSleep = nullptr;
    setFakeTime(t);
    dispatchTimer(AlarmTimer);
    DatabaseBusy = false;
    EXPECT_EQ(getStatus(a), StatusInUse);
    EXPECT_STREQ(errorTrace.codes, "2");
    // Its time is not after lastScanTime, so it is not found again.
    runUntil(t + kTimeMinute);
    EXPECT_NE(scheduler.dueRecord == a && scheduler.alarmArmed, true);
}

// The dialog's thread cannot start: the flag the timer took comes back to it
// and the failure is noted; the next alarm still runs.
TEST_F(Scheduler, NotificationThatCannotStartGivesTheDatabaseBack) {
    const TimeValue t = civil(2026, 12, 21, 10);
    addSimAlarm({.time = t, .action = ActionWindowOnly});
    addSimAlarm({.time = t + kTimeMinute, .action = ActionWindowOnly});
    running(civil(2026, 12, 21, 9));
    sim.notificationThreadsFail = true;
    runUntil(t + kTimeSecond);
    EXPECT_FALSE(DatabaseBusy.load());
    EXPECT_STREQ(errorTrace.codes, "3");
    sim.notificationThreadsFail = false;
    runUntil(t + 2 * kTimeMinute);
    ASSERT_EQ(sim.handOvers.size(), 1u);
    EXPECT_EQ(sim.handOvers[0].alarmTime, t + kTimeMinute);
}

TEST_F(Scheduler, RescanRequestsTheListAndStealthTakesTheIconOnceHidden) {
    running(civil(2026, 12, 21, 9));
    windowState.stealthState = 1;
    windowState.visible = true;
    settings.currentView = 4;
    dispatchTimer(RescanTimer);
    EXPECT_TRUE(windowState.listRefreshRequested);
    EXPECT_EQ(fake.timers[PreviewRefreshTimer], 1000u);
    EXPECT_EQ(fake.trayIconRemovals, 0);
    EXPECT_EQ(windowState.stealthState, 1);
    windowState.visible = false;
    dispatchTimer(RescanTimer);
    EXPECT_EQ(windowState.stealthState, 2);
    EXPECT_EQ(fake.trayIconRemovals, 1);
    dispatchTimer(RescanTimer);
    EXPECT_EQ(fake.trayIconRemovals, 1);
}

TEST_F(Scheduler, BootAndRefugeeAlarmsArePlacedByTheFirstScan) {
    settings.checkRefugeeAlarms = 1;
    const TimeValue now = civil(2026, 12, 21, 12);
    const int32_t boot = addSimAlarm({.repeatType = RepeatSetOnBoot,
                                      .time = civil(2026, 12, 14),
                                      .repeatInterval = 5,
                                      .repeatUnit = UnitMinutes});
    const int32_t refugee = addSimAlarm({.repeatType = RepeatDeleteAfter,
                                         .time = civil(2026, 12, 11, 8),
                                         .flags = AlarmFlags::Casual});
    start(now, now);
    runNextTimer(now + kTimeSecond * 3);
    EXPECT_EQ(readAlarmTime(boot), now + 2 * kTimeSecond + 5 * kTimeMinute);
    // Three-day steps to the first time at or after about 59 h 39 min ago.
    EXPECT_EQ(readAlarmTime(refugee), civil(2026, 12, 20, 8));
    EXPECT_EQ(scheduler.dueRecord, boot);
    // Later scans leave the boot alarm alone.
    const TimeValue placed = readAlarmTime(boot);
    runUntil(placed + kTimeMinute);
    EXPECT_EQ(handed(), std::vector<int32_t>{boot});
    EXPECT_EQ(readAlarmTime(boot), placed);
}

// Records move under the scheduler (a column sort, the compaction inside an
// allocation): what it has handled stays handled, and what it armed is the
// alarm that runs.
TEST_F(Scheduler, SortAfterAlarmsRanRunsNoneOfThemAgain) {
    const TimeValue t = civil(2026, 12, 21, 10);
    struct Case {
        const char* name;
        std::vector<std::string> dueTexts;  // Just Once alarms due at t, slot 1 on
        std::string laterText;              // one more an hour later
    };
    const Case cases[] = {
        {"the alarm that ran moves up", {"b"}, "a"},
        {"same-moment alarms reverse", {"c", "b", "a"}, ""},
        {"the later alarm moves down past them", {"y", "z"}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSchedulerSim();
        ASSERT_TRUE(openSimDatabase(dir));
        int32_t slot = 1;
        for (const std::string& text : c.dueTexts) alarmIn(slot++, {.time = t, .text = text});
        if (!c.laterText.empty()) alarmIn(slot, {.time = t + kTimeHour, .text = c.laterText});
        running(t - kTimeHour);
        runUntil(t + kTimeMinute);
        ASSERT_EQ(sim.handOvers.size(), c.dueTexts.size());

        settings.currentView = 1;
        ASSERT_TRUE(sortAlarmList(4));  // by text
        runUntil(t + 2 * kTimeHour);
        ASSERT_EQ(sim.handOvers.size(), c.dueTexts.size() + !c.laterText.empty());
        if (!c.laterText.empty()) {
            EXPECT_EQ(sim.handOvers.back().alarmTime, t + kTimeHour);
            char text[kAlarmTextWidth];
            EXPECT_EQ(readText(sim.handOvers.back().slot, FieldAlarmText, text, sizeof text),
                      c.laterText);
        }
        closeFile(recordFile.file);
    }
}

// The same when the sort's change is undone (its compaction moved the
// alarms down, then one of its writes failed, a full disk): the records are
// back in their slots, and so must be the place of those that have run.
TEST_F(Scheduler, UndoneSortRunsNoneOfTheAlarmsThatRanAgain) {
    const TimeValue t = civil(2026, 12, 21, 10);
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        startCase(dir);
        alarmIn(2, {.time = t, .text = "b"});
        alarmIn(3, {.time = t, .text = "a"});
        deleteRecord(1);  // the sort's compaction moves both down
        running(t - kTimeHour);
        runUntil(t + kTimeMinute);
        ASSERT_EQ(handed(), (std::vector<int32_t>{2, 3}));

        settings.currentView = 1;
        resetFileSeam();
        fileSeam.failAt = failAt;
        sortAlarmList(4);
        const int calls = fileSeam.calls;
        resetFileSeam();
        runUntil(t + kTimeHour);
        EXPECT_EQ(sim.handOvers.size(), 2u);
        if (failAt > calls) break;
    }
}

// A start after a kill replays what the run had not yet run, never what it
// had: a Just Once alarm stays at its time after it ran, and a repeating one
// until the scan that follows its run moves it on.
TEST_F(Scheduler, AStartAfterAKillRunsNothingThatHadRun) {
    const TimeValue t = civil(2026, 12, 21, 10);
    struct Case {
        const char* name;
        uint32_t repeatType;
        size_t ranBeforeTheKill;  // of "b" (slot 2) and "a" (slot 3), both due at t
        int timersAfterTheLast;   // then run before the kill; -1: an hour of them
        std::vector<std::string> ranAfterTheStart;
    };
    const Case cases[] = {
        {"Just Once, killed an hour after both ran", RepeatJustOnce, 2, -1, {}},
        {"Just Once, killed between the two", RepeatJustOnce, 1, 1, {"a"}},
        {"Just Once, killed as the first ran", RepeatJustOnce, 1, 0, {"a"}},
        {"daily, killed as the second ran", RepeatEvery, 2, 0, {}},
        {"daily, killed as the first ran", RepeatEvery, 1, 0, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCase(dir);
        for (const char* text : {"b", "a"})
            alarmIn(text[0] == 'b' ? 2 : 3,
                    {.repeatType = c.repeatType, .time = t, .text = text, .repeatUnit = UnitDays});
        running(t - kTimeHour);
        while (sim.handOvers.size() < c.ranBeforeTheKill)
            ASSERT_NE(runNextTimer(t + kTimeMinute), 0u);
        if (c.timersAfterTheLast < 0) runUntil(t + kTimeHour);
        for (int i = 0; i < c.timersAfterTheLast; ++i) ASSERT_NE(runNextTimer(t + kTimeMinute), 0u);
        ASSERT_EQ(sim.handOvers.size(), c.ranBeforeTheKill);

        startAgainAfterAKill(t + 2 * kTimeHour);
        runUntil(t + 3 * kTimeHour);
        std::vector<std::string> ran;
        for (const HandOver& h : sim.handOvers) ran.push_back(h.text);
        EXPECT_EQ(ran, c.ranAfterTheStart);
    }
}

// A missed alarm replayed at one start is not replayed again by the next,
// after a kill that came before any other alarm ran.
TEST_F(Scheduler, AStartAfterAKillDoesNotReplayWhatTheStartBeforeReplayed) {
    const TimeValue t = civil(2026, 12, 21, 10);
    alarmIn(2, {.time = t, .text = "missed"});
    start(t + kTimeHour, t - kTimeHour);
    runUntil(t + 2 * kTimeHour);
    ASSERT_EQ(handed(), (std::vector<int32_t>{2}));

    startAgainAfterAKill(t + 3 * kTimeHour);
    runUntil(t + 4 * kTimeHour);
    EXPECT_TRUE(sim.handOvers.empty());
}

// Two alarms due at one moment, and a click on the text column after the
// first has run but before the second: the scheduler tells them apart by
// their order, so that sort waits until both have run. Sorted, "a" (still to
// run) would come before "b" (run) and never run.
TEST_F(Scheduler, NoSortWhileAlarmsOfTheLastMomentAreStillToRun) {
    const TimeValue t = civil(2026, 12, 21, 10);
    alarmIn(1, {.time = t, .text = "b"});
    alarmIn(2, {.time = t, .text = "a"});
    running(t - kTimeHour);
    while (sim.handOvers.empty()) ASSERT_NE(runNextTimer(t + kTimeMinute), 0u);
    ASSERT_EQ(sim.handOvers[0].text, "b");

    settings.currentView = 1;
    EXPECT_FALSE(sortAlarmList(4));
    char text[kAlarmTextWidth];
    EXPECT_STREQ(readText(1, FieldAlarmText, text, sizeof text), "b") << "nothing moved";
    runUntil(t + kTimeMinute);
    ASSERT_EQ(sim.handOvers.size(), 2u);
    EXPECT_EQ(sim.handOvers[1].text, "a");

    EXPECT_TRUE(sortAlarmList(4)) << "both have run";
    runUntil(t + kTimeHour);
    EXPECT_EQ(sim.handOvers.size(), 2u);
}

// The same-moment place after a move, on alarms at moment 7 (slot: origin).
TEST(FollowFrontier, HandledAlarmsStayBehindItPendingOnesAhead) {
    struct Case {
        const char* name;
        int32_t frontier;
        std::vector<std::pair<int32_t, TimeValue>> after;  // slot, time, in slot order
        std::vector<SlotMove> moves;
        int32_t expected;
    };
    const Case cases[] = {
        {"the handled one moved up", 1, {{0, 3}, {1, 9}, {2, 7}}, {{1, 2}, {2, 1}}, 2},
        {"handled ones reversed", 3, {{1, 7}, {2, 7}, {3, 7}}, {{1, 3}, {3, 1}}, 3},
        {"a pending one stays ahead", 1, {{0, 7}, {4, 7}}, {{1, 0}, {5, 4}}, 0},
        {"only pending ones: just below the lowest", 0, {{2, 7}, {5, 7}}, {{3, 2}}, 1},
        {"a pending one moved to slot 0", 0, {{0, 7}}, {{6, 0}}, 0},
        {"every one handled stays so", -1, {{0, 7}}, {{3, 0}}, -1},
        {"nothing at that moment", 4, {{0, 3}, {1, 9}}, {{5, 1}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmSnapshot after;
        for (auto [slot, time] : c.after) {
            AlarmEntry e;
            e.slot = slot;
            e.time = time;
            after.alarms.push_back(e);
        }
        EXPECT_EQ(followFrontier(c.frontier, 7, after, SlotMoves(c.moves)), c.expected);
    }
}

// What the frontier's listener is checked against: every report read again
// whole from the file, the frontiers followed on that read.
struct FullReadReference {
    bool active = false;
    TimeValue moments[3] = {};
    int32_t frontiers[3] = {};
    int reports = 0;
    std::vector<std::string> mismatches;  // where readAt differs from the full read
};
FullReadReference reference;

void followOnAFullRead(const SlotMoves& moves) {
    if (!reference.active) return;
    ++reference.reports;
    AlarmSnapshot full, times;
    full.read();
    times.readAt(reference.moments, 3);
    // The full read's alarms at those moments, as the cheap read should give them.
    std::vector<AlarmEntry> atMoments;
    for (const AlarmEntry& e : full.alarms)
        if (std::find(std::begin(reference.moments), std::end(reference.moments), e.time) !=
            std::end(reference.moments))
            atMoments.push_back(e);
    if (times.alarms.size() != atMoments.size())
        reference.mismatches.push_back("counts " + std::to_string(times.alarms.size()) + " / " +
                                       std::to_string(atMoments.size()));
    for (size_t i = 0; i < std::min(times.alarms.size(), atMoments.size()); ++i)
        if (times.alarms[i].slot != atMoments[i].slot || times.alarms[i].time != atMoments[i].time)
            reference.mismatches.push_back("entry " + std::to_string(i));
    for (int k = 0; k < 3; ++k)
        reference.frontiers[k] =
            followFrontier(reference.frontiers[k], reference.moments[k], full, moves);
}

// The alarms at moment in `frontier` or below: those the scheduler counts as run.
std::vector<int32_t> handledAt(int32_t frontier, TimeValue moment) {
    AlarmSnapshot now;
    now.read();
    std::vector<int32_t> slots;
    for (const AlarmEntry& e : now.alarms)
        if (e.time == moment && e.slot <= frontier) slots.push_back(e.slot);
    return slots;
}

// A sort by text, after any compaction it needs, moves every frontier as the
// full read of every alarm would (the listener reads only the alarms at the
// frontiers' moments): the same alarms counted as run at each of the three.
TEST_F(Scheduler, FrontiersFollowASortAsAFullReadWould) {
    const TimeValue ma = civil(2026, 12, 21, 10);
    const TimeValue mb = makeTime(0, timeHighPart(ma));  // a zero word in the slot
    const TimeValue mc = makeTime(timeLowPart(ma), 0);
    struct Record {
        const char* text;
        TimeValue time;
        uint16_t status = StatusInUse;
    };
    struct Case {
        const char* name;
        std::vector<Record> records;   // slots 0, 1, ...
        int32_t last, resume, replay;  // the frontiers at ma, mb and mc
    };
    const Case cases[] = {
        {"handled and pending alarms of one moment change places",
         {{"z", ma}, {"c", ma}, {"b", ma}, {"y", 0}, {"a", ma}},
         2,
         0,
         0},
        {"each frontier at its own moment",
         {{"z", mb}, {"m", ma}, {"n", mc}, {"a", mb}, {"k", ma}, {"c", mc}, {"b", 0}},
         4,
         3,
         2},
        {"a template and a deleted record at the moment",
         {{"z", ma},
          {"t", ma, StatusNormalTemplate},
          {"d", ma, StatusDeleted},
          {"a", ma},
          {"m", ma}},
         1,
         0,
         0},
        {"holes: compacted first, then sorted",
         {{"z", ma}, {"x", ma, StatusDeleted}, {"x", 0, StatusUnused}, {"b", ma}, {"a", ma}},
         3,
         0,
         -1},
        {"nothing at the moments but the frontiers' places",
         {{"z", 0}, {"q", mc}, {"a", 0}, {"p", mb}},
         1,
         2,
         3},
        {"every frontier done (-1) or at the top", {{"z", ma}, {"a", mb}, {"m", mc}}, -1, 2, 2},
    };
    addSlotMoveListener(followOnAFullRead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory caseDir("tockwise-follow");
        startCase(caseDir);
        for (size_t i = 0; i < c.records.size(); ++i)
            alarmIn(static_cast<int32_t>(i),
                    {.time = c.records[i].time, .text = c.records[i].text});
        for (size_t i = 0; i < c.records.size(); ++i)
            if (c.records[i].status != StatusInUse)
                setStatus(static_cast<int32_t>(i), c.records[i].status);
        settings.lastScanTime = ma;
        scheduler.lastExecutedRecord = c.last;
        scheduler.resumeFromTime = mb;
        scheduler.resumeFromRecord = c.resume;
        scheduler.replayFrom.time = mc;
        scheduler.replayFrom.record = c.replay;
        reference = {.active = true,
                     .moments = {ma, mb, mc},
                     .frontiers = {c.last, c.resume, c.replay},
                     .reports = 0,
                     .mismatches = {}};
        sortByField(FieldAlarmText);
        reference.active = false;

        EXPECT_EQ(reference.mismatches, std::vector<std::string>{});
        const int32_t got[3] = {scheduler.lastExecutedRecord, scheduler.resumeFromRecord,
                                scheduler.replayFrom.record};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(got[k] < 0, reference.frontiers[k] < 0);
            EXPECT_EQ(handledAt(got[k], reference.moments[k]),
                      handledAt(reference.frontiers[k], reference.moments[k]));
        }
        char text[kAlarmTextWidth];
        EXPECT_STREQ(readText(0, FieldAlarmText, text, sizeof text), "a") << "sorted";
    }
}

TEST_F(Scheduler, ArmedAlarmRunsFromWhereACompactionMovedIt) {
    const TimeValue t = civil(2026, 12, 21, 10);
    fillTo(54);  // 55 in use in 60 slots
    const int32_t armed = alarmIn(54, {.time = t, .text = "armed"});
    running(t - kTimeHour);
    ASSERT_EQ(scheduler.dueRecord, armed);
    for (int32_t s = 1; s <= 20; ++s) deleteRecord(s);
    const int32_t added = addSimAlarm({.enabled = 0});  // 35 of 60: the allocation compacts
    ASSERT_LT(added, armed);
    ASSERT_EQ(scheduler.dueRecord, 34);
    runUntil(t + kTimeMinute);
    ASSERT_EQ(handed(), (std::vector<int32_t>{34}));
    char text[kAlarmTextWidth];
    EXPECT_STREQ(readText(34, FieldAlarmText, text, sizeof text), "armed");
}

TEST_F(Scheduler, ArmedAlarmDeletedBeforeItIsDueDoesNotRun) {
    const TimeValue t = civil(2026, 12, 21, 10);
    const int32_t doomed = alarmIn(3, {.time = t});
    const int32_t next = alarmIn(4, {.time = t + kTimeHour});
    running(t - kTimeHour);
    ASSERT_EQ(scheduler.dueRecord, doomed);
    deleteRecord(doomed);  // as the main window's Delete does, with no scan after it
    runUntil(t + 2 * kTimeHour);
    EXPECT_EQ(handed(), (std::vector<int32_t>{next}));
}

// A full disk under the scheduler: the alarm keeps ringing at its times from
// the scan's copy, its dialog shows the time it rang for, the user is told
// once, and told again only after a change was stored in between.
TEST_F(Scheduler, MovesThatCannotBeStoredAreShownOnceAndTheAlarmKeepsRinging) {
    const TimeValue t = civil(2026, 12, 21, 10);
    const int32_t daily = addSimAlarm(
        {.repeatType = RepeatEvery, .time = t, .repeatInterval = 1, .repeatUnit = UnitDays});
    const int32_t gone = addSimAlarm(
        {.repeatType = RepeatDeleteAfter, .time = t + kTimeHour, .action = ActionWaveOnly});
    running(t - kTimeHour);
    fileSeam.stopAt = fileSeam.calls + 1;  // from here on nothing reaches the file
    runUntil(t + kTimeDay + 2 * kTimeHour);
    EXPECT_EQ(handed(), (std::vector<int32_t>{daily, gone, daily}));
    EXPECT_EQ(sim.handOvers[2].shownDue, t + kTimeDay)
        << "the dialog announces the occurrence that ran, not the file's day before";
    const std::vector<std::string> shown = fakeBalloons();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("The change could not be saved in: | ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("sTokAlm.dat\nThe disk may be full"), std::string::npos) << shown[0];
    EXPECT_EQ(getStatus(gone), StatusInUse) << "the file kept what it had";

    resetFileSeam();
    runUntil(t + 2 * kTimeDay + 2 * kTimeHour);  // the moves are stored again
    EXPECT_EQ(fakeBalloons().size(), 1u);
    EXPECT_EQ(readAlarmTime(daily), t + 3 * kTimeDay);
    fileSeam.stopAt = fileSeam.calls + 1;
    runUntil(t + 3 * kTimeDay + 2 * kTimeHour);
    EXPECT_EQ(fakeBalloons().size(), 2u) << "a new failure after a stored change is shown";
    resetFileSeam();
}

// A full disk under the replays: an alarm whose moves the file did not take
// is still replayed, after an exclusion zone or a sleep, at the time the
// scans gave it, though the file holds an older one.
TEST_F(Scheduler, ReplaysFindTheAlarmsWhoseMovesCouldNotBeStored) {
    struct Case {
        const char* name;
        bool zone;  // held back by a daily zone, else due while the machine slept
    };
    for (const Case c : {Case{"exclusion zone", true}, Case{"sleep", false}}) {
        SCOPED_TRACE(c.name);
        TempDirectory caseDir("tockwise-unstored");
        ASSERT_NO_FATAL_FAILURE(startCase(caseDir));
        settings.exclusionEnabled = c.zone ? 1 : 0;
        settings.exclusionStart = civil(2001, 1, 1, 12);
        settings.exclusionEnd = civil(2001, 1, 1, 13);
        const TimeValue t = civil(2026, 12, 21, 12, 30);
        const int32_t daily = addSimAlarm(
            {.repeatType = RepeatEvery, .time = t, .repeatInterval = 1, .repeatUnit = UnitDays});
        const int32_t evening = addSimAlarm({.time = t + 6 * kTimeHour});
        running(t - kTimeHour);
        fileSeam.stopAt = fileSeam.calls + 1;  // from here on nothing reaches the file
        runUntil(t + kTimeDay - kTimeHour);
        ASSERT_EQ(handed(), (std::vector<int32_t>{daily, evening}));
        if (c.zone) {
            runUntil(t + kTimeDay + 40 * kTimeMinute);
        } else {
            onPowerSuspend();
            sleepMachine(2 * kTimeHour);
            onPowerResume();
            runUntil(fakeNow() + 10 * kTimeSecond);
        }
        EXPECT_EQ(handed(), (std::vector<int32_t>{daily, evening, daily}))
            << "the second day's alarm";
        EXPECT_EQ(scheduler.state, Normal);
        runUntil(t + 2 * kTimeDay + kTimeHour);
        EXPECT_EQ(handed(), (std::vector<int32_t>{daily, evening, daily, daily}));
        resetFileSeam();
        closeFile(recordFile.file);
    }
}

// The alarm last run before a sleep or the exclusion zone, with its next
// occurrence in the gap: replayed once after it, on a disk that takes the
// moves and on one that does not (the file keeps the time that ran), and
// once too when the sleep came before the scan that would move it on.
TEST_F(Scheduler, TheLastAlarmRunBeforeAReplayIsReplayedOnce) {
    enum Gap { Sleep, SleepBeforeItsScan, Zone };
    struct Case {
        const char* name;
        Gap gap;
        bool fullDisk;
    };
    const Case cases[] = {
        {"sleep", Sleep, false},
        {"sleep, full disk", Sleep, true},
        {"sleep before its scan", SleepBeforeItsScan, false},
        {"sleep before its scan, full disk", SleepBeforeItsScan, true},
        {"exclusion zone", Zone, false},
        {"exclusion zone, full disk", Zone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory caseDir("tockwise-last-run");
        ASSERT_NO_FATAL_FAILURE(startCase(caseDir));
        settings.exclusionEnabled = c.gap == Zone ? 1 : 0;
        settings.exclusionStart = civil(2001, 1, 1, 12);
        settings.exclusionEnd = civil(2001, 1, 1, 13);
        // Hourly before the zone, its next time inside it; daily for a sleep.
        const TimeValue t = civil(2026, 12, 21, 11, 30);
        const TimeValue step = c.gap == Zone ? kTimeHour : kTimeDay;
        const int32_t alarm = addSimAlarm({.repeatType = RepeatEvery,
                                           .time = t,
                                           .repeatInterval = 1,
                                           .repeatUnit = c.gap == Zone ? UnitHours : UnitDays});
        running(t - kTimeHour);
        if (c.fullDisk) fileSeam.stopAt = fileSeam.calls + 1;
        TimeValue woke;
        if (c.gap == Zone) {
            woke = t + 92 * kTimeMinute;  // the zone's replay comes in the minute after it
            runUntil(woke);
        } else {
            runUntil(c.gap == Sleep ? t + kTimeHour : t);
            ASSERT_EQ(handed(), std::vector<int32_t>{alarm});
            onPowerSuspend();
            sleepMachine(2 * kTimeDay);
            onPowerResume();
            woke = fakeNow();
            runUntil(woke + 10 * kTimeSecond);
        }
        EXPECT_EQ(handed(), (std::vector<int32_t>{alarm, alarm}));
        EXPECT_GE(sim.handOvers.back().at, woke - kTimeMinute) << "replayed, not on time";
        EXPECT_EQ(scheduler.state, Normal);
        // Then on time again.
        const TimeValue next = t + (c.gap == Zone ? 2 * step : 3 * step);
        runUntil(next + kTimeMinute);
        EXPECT_EQ(handed(), (std::vector<int32_t>{alarm, alarm, alarm}));
        EXPECT_EQ(sim.handOvers.back().at, next);
        resetFileSeam();
        closeFile(recordFile.file);
    }
}

// Skip Next on a full disk: the alarm keeps its time and rings then, and the
// user is told the skip was not saved rather than left to think it was.
TEST_F(Scheduler, ASkipThatCannotBeStoredIsSaidAndTheAlarmStillRings) {
    const TimeValue t = civil(2026, 12, 21, 10);
    const int32_t daily = addSimAlarm(
        {.repeatType = RepeatEvery, .time = t, .repeatInterval = 1, .repeatUnit = UnitDays});
    running(t - kTimeHour);
    fake.boxes.clear();
    fileSeam.stopAt = fileSeam.calls + 1;
    EXPECT_EQ(skipNextOccurrenceOf(daily), SkipOutcome::NotStored);
    resetFileSeam();
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].line1, "The change could not be saved in:");
    EXPECT_EQ(readAlarmTime(daily), t);
    runUntil(t + kTimeMinute);
    EXPECT_EQ(handed(), std::vector<int32_t>{daily});

    fake.boxes.clear();
    EXPECT_EQ(skipNextOccurrenceOf(daily), SkipOutcome::Skipped);
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_EQ(readAlarmTime(daily), t + 2 * kTimeDay);
}

TEST_F(Scheduler, AlarmsSwitchedOffScanNothing) {
    addSimAlarm({.time = civil(2026, 12, 21, 10)});
    settings.alarmsEnabled = 0;
    start(civil(2026, 12, 21, 9), civil(2026, 12, 21, 9));
    runUntil(civil(2026, 12, 21, 11));
    EXPECT_TRUE(sim.handOvers.empty());
    EXPECT_EQ(scanAlarms(), 1);
    EXPECT_FALSE(scheduler.alarmArmed);
    EXPECT_EQ(fake.timers.count(AlarmTimer), 0u);
}

TEST_F(Scheduler, ClockTickRebuildsTheRequestedListThenScans) {
    addSimAlarm({.time = civil(2026, 12, 21, 10)});
    setFakeTime(civil(2026, 12, 21, 9));
    scheduler.state = Normal;
    settings.lastScanTime = fakeNow();
    int rows = 0;
    const AlarmRowSink count = [](void* n, int, const AlarmRow&) { ++*static_cast<int*>(n); };

    EXPECT_FALSE(clockTickRefresh(count, &rows)) << "nothing requested";
    windowState.listRefreshRequested = true;
    DatabaseBusy = true;
    EXPECT_FALSE(clockTickRefresh(count, &rows));
    EXPECT_TRUE(windowState.listRefreshRequested) << "the request waits for the next tick";
    DatabaseBusy = false;

    compactionHold = 1;  // a notification dialog is open: a second's grace first
    EXPECT_TRUE(clockTickRefresh(count, &rows));
    compactionHold = 0;
    EXPECT_EQ(fake.sleptMilliseconds, 1000u);
    EXPECT_EQ(rows, 1);
    EXPECT_FALSE(windowState.listRefreshRequested);
    EXPECT_TRUE(scheduler.alarmArmed) << "the tick's refresh rescans";
}

// The rows of views 0, 1 and 4 come from the scan's own bulk read: one pass
// over the file for the refresh, the same rows as a fill of their own (the
// ordinals past deleted slots included). Views whose rows are not alarms in
// use, and a refresh while alarms are off, still fill by themselves.
TEST_F(Scheduler, ClockTickRefreshReadsTheFileOnceForTheRowsAndTheScan) {
    setFakeTime(civil(2026, 12, 21, 9));
    scheduler.state = Normal;
    settings.lastScanTime = fakeNow();
    alarmIn(2, {.time = civil(2026, 12, 21, 11), .text = "second"});
    alarmIn(5, {.time = civil(2026, 12, 21, 10), .text = "first"});
    alarmIn(6, {.enabled = 0, .time = civil(2026, 12, 21, 12), .text = "off"});
    alarmIn(8, {.time = civil(2026, 12, 20, 12), .text = "past"});
    deleteRecord(1);
    deleteRecord(4);
    const AlarmRowSink collect = [](void* rows, int, const AlarmRow& row) {
        static_cast<std::vector<AlarmRow>*>(rows)->push_back(row);
    };
    const auto texts = [](const std::vector<AlarmRow>& rows) {
        std::string all;
        for (const AlarmRow& row : rows)
            for (const char* column : row.text) all += std::string(column) + "|";
        return all;
    };
    resetFileSeam();
    scanAlarms();
    const uint64_t scanRead = fileSeam.bytesRead;
    ASSERT_GT(scanRead, 0u);

    // passes: how many times the refresh reads the file (alarms off: the
    // fill's pass only, the scan reads nothing).
    struct Case {
        uint32_t view;
        uint32_t alarmsEnabled;
        uint64_t passes;
    };
    for (const Case c : {Case{ViewNextAlarms, 1, 1}, Case{ViewAll, 1, 1}, Case{ViewPreview, 1, 1},
                         Case{ViewDeleted, 1, 2}, Case{ViewAll, 0, 1}}) {
        settings.currentView = c.view;
        settings.alarmsEnabled = c.alarmsEnabled;
        const std::vector<AlarmRow> own = alarmListRows();
        std::vector<AlarmRow> rows;
        windowState.listRefreshRequested = true;
        resetFileSeam();
        EXPECT_TRUE(clockTickRefresh(collect, &rows)) << c.view;
        EXPECT_GT(fileSeam.bytesRead * 2, scanRead * (2 * c.passes - 1)) << c.view;
        EXPECT_LT(fileSeam.bytesRead * 2, scanRead * (2 * c.passes + 1)) << c.view;
        EXPECT_EQ(texts(rows), texts(own)) << c.view;
        ASSERT_FALSE(rows.empty()) << c.view;
        if (c.view == ViewAll) {
            EXPECT_STREQ(rows.back().text[0], "7") << "the ordinal among the alarms in use";
            EXPECT_EQ(rows.back().slot, 8);
        }
    }
}

class TrayTip : public Scheduler {};

TEST_F(TrayTip, AlarmTimeShowsThePlainAlarmThenTheSubtleOne) {
    const int32_t subtle = addSimAlarm(
        {.time = civil(2026, 12, 21, 9), .text = "stretch", .flags = AlarmFlags::Subtle});
    addSimAlarm({.time = civil(2026, 12, 21, 10), .text = "meeting"});
    running(civil(2026, 12, 21, 8));
    EXPECT_EQ(scheduler.dueRecord, subtle);
    EXPECT_EQ(fake.trayTips.back(),
              "10:00:00 on 21/12/2026 -\"meeting\"\r\n09:00:00 on 21/12/2026 -\"stretch\"");
}

TEST_F(TrayTip, OnlySubtleAlarmsShowTheNextOnOneLine) {
    addSimAlarm({.time = civil(2026, 12, 21, 9), .text = "a", .flags = AlarmFlags::Subtle});
    addSimAlarm({.time = civil(2026, 12, 21, 10), .text = "b", .flags = AlarmFlags::Subtle});
    settings.trayTipMode = 2;
    running(civil(2026, 12, 21, 8));
    EXPECT_EQ(fake.trayTips.back(), "09:00:00 on 21/12/2026 -\"a\"");
}

TEST_F(TrayTip, MagicTenShowsTheAlarmAtTheOrdinalOfSlotTen) {
    settings.trayTipMode = 1;
    fillTo(10);
    deleteRecord(4);  // slot 10 is then the 10th alarm in use
    alarmIn(10, {.time = civil(2026, 12, 21, 11), .text = "ten"});
    alarmIn(9, {.time = civil(2026, 12, 21, 10), .text = "nine"});
    running(civil(2026, 12, 21, 8));
    EXPECT_EQ(scheduler.tipRecord, 10);
    EXPECT_EQ(fake.trayTips.back(), "11:00:00 on 21/12/2026 -\"ten\"");
    // Slot 10 not in use: the tip is left as it was.
    deleteRecord(10);
    fake.trayTips.clear();
    scanAlarms();
    EXPECT_TRUE(fake.trayTips.empty());
    EXPECT_EQ(scheduler.tipRecord, -1);
}

}  // namespace

// --- sleep and resume --------------------------------------------------------

struct SleepCase {
    const char* name;
    bool suspendBroadcast;  // PBT_APMSUSPEND came before the sleep
    bool timersCountSleep;  // the armed timer comes before the resume broadcast
};

class SchedulerSleep : public Scheduler {
  protected:
    // Three days asleep with alarms of every kind due meanwhile.
    void sleepCase(const SleepCase& c);
};

void SchedulerSleep::sleepCase(const SleepCase& c) {
    settings.saferShutdown = 1;
    const auto every = [](TimeValue t, uint32_t interval, uint32_t unit, uint32_t flags = 0) {
        return AlarmSpec{.repeatType = RepeatEvery,
                         .time = t,
                         .repeatInterval = interval,
                         .flags = flags,
                         .repeatUnit = unit};
    };
    const int32_t fiveMinutes = addSimAlarm(every(civil(2026, 12, 21, 9, 40), 5, UnitMinutes));
    const int32_t daily = addSimAlarm(every(civil(2026, 12, 21, 10), 1, UnitDays));
    const int32_t casual =
        addSimAlarm(every(civil(2026, 12, 21, 10, 30), 1, UnitDays, AlarmFlags::Casual));
    const int32_t monthly = addSimAlarm(every(civil(2026, 12, 21, 11), 1, UnitMonths));
    const int32_t once = addSimAlarm({.time = civil(2026, 12, 21, 12)});
    const int32_t deleteAfter =
        addSimAlarm({.repeatType = RepeatDeleteAfter, .time = civil(2026, 12, 21, 13)});
    addSimAlarm({.time = civil(2026, 12, 21, 14), .action = ActionShutdown});
    const int32_t tuesWed = addSimAlarm({.repeatType = RepeatSelectedDays,
                                         .time = civil(2026, 12, 22, 8),
                                         .weekDays = {0, 0, 1, 1, 0, 0, 0}});
    const int32_t later = addSimAlarm({.time = civil(2026, 12, 24, 12, 1)});
    running(civil(2026, 12, 21, 9));

    // Three days asleep from 09:30 to Thursday 09:30.
    runUntil(civil(2026, 12, 21, 9, 30));
    if (c.suspendBroadcast) onPowerSuspend();
    if (c.timersCountSleep) {
        setFakeUtc(fakeUtcNow() + 3 * kTimeDay);
        runNextTimerUtc(fakeUtcNow());  // the overdue timer 1
    } else {
        sleepMachine(3 * kTimeDay);
    }
    const TimeValue woke = civil(2026, 12, 24, 9, 30);
    onPowerResume();
    runUntil(woke + 5 * kTimeSecond);

    EXPECT_EQ(handed(),
              (std::vector<int32_t>{fiveMinutes, daily, monthly, once, deleteAfter, tuesWed}));
    for (const HandOver& h : sim.handOvers) {
        EXPECT_GE(h.at, woke);
        EXPECT_LE(h.at, woke + kTimeSecond);
    }
    EXPECT_EQ(scheduler.state, Normal);
    // Each moved on to its first time after the wake; the Casual one too.
    EXPECT_EQ(readAlarmTime(fiveMinutes), civil(2026, 12, 24, 9, 35));
    EXPECT_EQ(readAlarmTime(daily), civil(2026, 12, 24, 10));
    EXPECT_EQ(readAlarmTime(casual), civil(2026, 12, 24, 10, 30));
    EXPECT_EQ(readAlarmTime(monthly), civil(2027, 1, 21, 11));
    EXPECT_EQ(readAlarmTime(tuesWed), civil(2026, 12, 29, 8));
    EXPECT_NE(getStatus(deleteAfter), StatusInUse);

    // Then on time as before.
    runUntil(civil(2026, 12, 24, 12, 1, 1));
    const std::vector<int32_t> all = handed();
    EXPECT_EQ(std::count(all.begin(), all.end(), daily), 2);
    EXPECT_EQ(all.back(), later);
    EXPECT_EQ(sim.handOvers.back().at, civil(2026, 12, 24, 12, 1));
}

TEST_F(SchedulerSleep, AlarmsDueWhileAsleepRunOnceEachOnResumeThenMoveOn) {
    const SleepCase cases[] = {{"resume only", false, false},
                               {"suspend then resume", true, false},
                               {"timer before the resume", true, true},
                               {"timer before the resume, no suspend", false, true}};
    for (const SleepCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory caseDir("tockwise-sleep");
        ASSERT_NO_FATAL_FAILURE(startCase(caseDir));
        sleepCase(c);
        closeFile(recordFile.file);
    }
}

TEST_F(Scheduler, APauseAcrossASleepStillPassesOverRepeatingAlarms) {
    settings.defaultPauseIndex = 4;  // "1 Hr"
    const int32_t daily = addSimAlarm({.repeatType = RepeatEvery,
                                       .time = civil(2026, 12, 21, 10, 10),
                                       .repeatInterval = 1,
                                       .repeatUnit = UnitDays});
    running(civil(2026, 12, 21, 10));
    fake.boxAnswers = {BoxFirstButton};
    togglePause();
    ASSERT_TRUE(scheduler.paused);
    onPowerSuspend();
    sleepMachine(30 * kTimeMinute);
    onPowerResume();
    runUntil(civil(2026, 12, 21, 11, 31));
    EXPECT_FALSE(scheduler.paused);
    EXPECT_TRUE(handed().empty());
    EXPECT_EQ(readAlarmTime(daily), civil(2026, 12, 22, 10, 10));
}

// The count of alarms a scan leaves for the editor's status bar: taken only
// while no write since can have changed which slots are in use, and then the
// same as a pass over the slots. Each kind of write the program makes, on a
// database of alarms in use and deleted ones, right after a scan.
TEST_F(Scheduler, TheScansCountStandsOnlyUntilAWriteThatMayChangeTheSlotsInUse) {
    struct Case {
        const char* name;
        std::function<void()> write;
        bool countStands;  // a write that never touches a status word
    };
    const auto passCount = [](int32_t slot, int32_t* ordinal, int32_t* count) {
        *ordinal = -1;
        *count = 0;
        for (uint32_t s = 0; s < recordFile.capacity; ++s) {
            if (getStatus(static_cast<int32_t>(s)) != StatusInUse) continue;
            ++*count;
            if (static_cast<int32_t>(s) == slot) *ordinal = *count;
        }
    };
    const std::vector<Case> cases = {
        {"a field saved", [] { writeText(4, FieldAlarmText, "saved"); }, true},
        {"a record's fields as the editor saves them",
         [] {
             RecordChange change;
             writeNumber(4, FieldRepeatType, RepeatEvery);
             writeAlarmTime(4, civil(2026, 12, 25, 8));
         },
         true},
        {"repeating alarms moved on", [] { advanceAlarms(civil(2027, 1, 9)); }, true},
        {"an alarm added", [] { addAlarm(); }, false},
        {"an alarm copied", [] { copyAlarm(4); }, false},
        {"an alarm deleted", [] { deleteRecord(4); }, false},
        {"a status set", [] { setStatus(2, StatusInUse); }, false},
        {"the file grown", [] { growFile(); }, false},
        {"compacted", [] { compactFile(); }, false},
        {"sorted by text", [] { sortByField(FieldAlarmText); }, false},
        {"a change undone",
         [] {
             RecordChange change;
             setStatus(6, StatusDeleted);
             fileSeam.stopAt = fileSeam.calls + 1;  // the next write fails
             fileSeam.failOnce = true;
             writeText(7, FieldAlarmText, "lost");
             change.commit();
             resetFileSeam();
         },
         false},
        {"the database opened again",
         [] {
             const std::string path = recordFile.path;
             openFile(recordFile.file, path.c_str(), true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory caseDir("tockwise-count");
        ASSERT_NO_FATAL_FAILURE(startCase(caseDir));
        for (int i = 0; i < 9; ++i)
            addSimAlarm({.repeatType = i % 2 ? RepeatEvery : RepeatJustOnce,
                         .time = civil(2027, 1, 1 + i, 9),
                         .repeatInterval = 1,
                         .text = std::string(1, static_cast<char>('k' - i)),
                         .repeatUnit = UnitDays});
        deleteRecord(2);
        deleteRecord(6);
        setFakeTime(civil(2026, 12, 21, 9));
        ASSERT_NE(scanAlarms(), kScanBusy);
        int32_t ordinal = 0, count = 0, passOrdinal = 0, passTotal = 0;
        ASSERT_TRUE(scannedAlarmCount(5, &ordinal, &count));
        passCount(5, &passOrdinal, &passTotal);
        EXPECT_EQ(std::make_pair(ordinal, count), std::make_pair(passOrdinal, passTotal));

        c.write();
        const bool stands = scannedAlarmCount(5, &ordinal, &count);
        EXPECT_EQ(stands, c.countStands);
        passCount(5, &passOrdinal, &passTotal);
        if (stands) {
            EXPECT_EQ(std::make_pair(ordinal, count), std::make_pair(passOrdinal, passTotal));
        }
        // The next scan counts again.
        ASSERT_NE(scanAlarms(), kScanBusy);
        ASSERT_TRUE(scannedAlarmCount(5, &ordinal, &count));
        EXPECT_EQ(std::make_pair(ordinal, count), std::make_pair(passOrdinal, passTotal));
        closeFile(recordFile.file);
    }
}
