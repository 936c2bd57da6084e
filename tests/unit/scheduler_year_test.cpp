// A year of scheduling on simulated time: 1,000 random alarms of every repeat
// type, with restarts, sleeps (with and without the suspend broadcast; the
// timers do not count the sleep) and clock changes, a daily exclusion zone,
// sorts, alarms added and deleted while notifications stay open, and once
// more in a zone with daylight saving, checked against a plain model of when
// each alarm is due, written here without the scheduler's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fake_scheduler.h"
#include "schedule/alarm_list.h"
#include "schedule/alarm_scan.h"
#include "schedule/due_handling.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"

namespace {

constexpr TimeValue kMs = 10'000;

// --- the model: occurrences by plain calendar walking ------------------------

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int monthDays(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : d[m - 1];
}

// Every occurrence of an alarm from its first time up to `until`.
std::vector<TimeValue> occurrences(const AlarmSpec& a, TimeValue until) {
    std::vector<TimeValue> out;
    if (a.time > until) return out;
    out.push_back(a.time);
    if (a.repeatType == RepeatEvery && a.repeatUnit < UnitMonths) {
        const TimeValue steps[] = {kTimeSecond, kTimeMinute, kTimeHour, kTimeDay, 7 * kTimeDay};
        for (TimeValue t = a.time + steps[a.repeatUnit] * a.repeatInterval; t <= until;
             t += steps[a.repeatUnit] * a.repeatInterval)
            out.push_back(t);
    } else if (a.repeatType == RepeatEvery) {
        CivilTime c{};
        timeToCivil(a.time, &c);
        const int step = a.repeatUnit == UnitMonths ? static_cast<int>(a.repeatInterval)
                                                    : 12 * static_cast<int>(a.repeatInterval);
        int y = c.year, m = c.month;
        for (;;) {
            m += step;
            while (m > 12) m -= 12, ++y;
            if (c.day > monthDays(y, m)) continue;  // no such date: passed over
            CivilTime n = c;
            n.year = static_cast<uint16_t>(y);
            n.month = static_cast<uint16_t>(m);
            TimeValue t = 0;
            civilToTime(n, &t);
            if (t > until) break;
            out.push_back(t);
        }
    } else if (a.repeatType == RepeatSelectedDays) {
        // Each later day whose weekday is ticked, at the alarm's time of day.
        for (TimeValue t = a.time + kTimeDay; t <= until; t += kTimeDay) {
            CivilTime c{};
            timeToCivil(t, &c);
            if (a.weekDays[c.dayOfWeek]) out.push_back(t);
        }
    }
    return out;
}

bool oneTime(const AlarmSpec& a) {
    return a.repeatType == RepeatJustOnce || a.repeatType == RepeatDeleteAfter;
}
bool replayedAtStart(const AlarmSpec& a) {
    // saferShutdown is on in this run.
    return !(a.flags & AlarmFlags::Casual) &&
           !(a.action > ActionSyncTime && a.action != ActionRandomMedia);
}

// A stretch of time (UTC) in which the program did not watch the clock.
enum GapKind { Closed, Asleep, ClockForward };
struct Gap {
    GapKind kind;
    TimeValue from, to;  // (from, to]
};

// The exclusion zone of the run: 12:00 to 13:29 (its last minute inside).
constexpr int kZoneFirstMinute = 12 * 60, kZoneLastMinute = 13 * 60 + 29;
int minuteOfDay(TimeValue local) {
    CivilTime c{};
    timeToCivil(local, &c);
    return c.hour * 60 + c.minute;
}
bool inZone(TimeValue local) {
    const int m = minuteOfDay(local);
    return m >= kZoneFirstMinute && m <= kZoneLastMinute;
}
TimeValue dayOf(TimeValue local) { return local - local % kTimeDay; }
// The user acts and the machine's state changes only away from the zone and
// from the night hours in which daylight saving changes the clocks.
bool quietMoment(TimeValue local) {
    const int m = minuteOfDay(local);
    return !(m >= 30 && m < 4 * 60 + 30) && !(m >= 10 * 60 + 30 && m < 15 * 60);
}

// --- the run ----------------------------------------------------------------

AlarmSpec randomAlarm(std::mt19937& rng, TimeValue from, int days) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    AlarmSpec a;
    a.enabled = pick(0, 99) < 95 ? 1 : 0;
    a.flags = (pick(0, 99) < 15 ? uint32_t{AlarmFlags::Casual} : 0u) |
              (pick(0, 9) == 0 ? uint32_t{AlarmFlags::Subtle} : 0u);
    a.action = static_cast<uint32_t>(pick(0, 17));
    a.warnOrCutoff = pick(0, 1) ? 5 : 0;
    const int kind = pick(0, 99);
    const TimeValue second = static_cast<TimeValue>(pick(0, 86399)) * kTimeSecond;
    const int firstDays = std::min(days, 30);
    if (kind < 30) {
        a.repeatType = RepeatJustOnce;
        a.time = from + static_cast<TimeValue>(pick(0, days - 1)) * kTimeDay + second;
    } else if (kind < 45) {
        a.repeatType = RepeatDeleteAfter;
        a.time = from + static_cast<TimeValue>(pick(0, days - 1)) * kTimeDay + second;
    } else if (kind < 85) {
        a.repeatType = RepeatEvery;
        a.time = from + static_cast<TimeValue>(pick(0, firstDays)) * kTimeDay + second;
        const struct {
            uint32_t unit;
            int lo, hi;
        } units[] = {{UnitSeconds, 86400, 7 * 86400},
                     {UnitMinutes, 1440, 10080},
                     {UnitHours, 24, 240},
                     {UnitDays, 2, 30},
                     {UnitWeeks, 1, 4},
                     {UnitMonths, 1, 3},
                     {UnitYears, 1, 1}};
        const auto& u = units[pick(0, 6)];
        a.repeatUnit = u.unit;
        a.repeatInterval = static_cast<uint32_t>(pick(u.lo, u.hi));
    } else {
        a.repeatType = RepeatSelectedDays;
        a.time = from + static_cast<TimeValue>(pick(0, 6)) * kTimeDay + second;
        a.weekDays[pick(0, 6)] = 1;
        if (pick(0, 1)) a.weekDays[pick(0, 6)] = 1;
    }
    return a;
}

// An alarm of the model: what was written, and when the user added or
// deleted it (UTC; 0: there from the start, never deleted).
struct ModelAlarm {
    AlarmSpec spec;
    TimeValue addedAt = 0, deletedAt = 0;
};

std::string nameOf(size_t id) { return "#" + std::to_string(id); }

// The slot that holds the alarm named `name` now, or -1.
int32_t slotNamed(const std::string& name) {
    for (int32_t slot = 0; slot < static_cast<int32_t>(recordFile.capacity); ++slot) {
        if (getStatus(slot) != StatusInUse) continue;
        char text[kAlarmTextWidth];
        if (name == readText(slot, FieldAlarmText, text, sizeof text)) return slot;
    }
    return -1;
}

// The run, in a zone of a fixed bias or in one with both daylight-saving
// changes of the year.
void runYearAgainstTheModel(bool daylightSaving) {
    resetSchedulerSim();
    // Each alarm saves the settings file (written through to the disk): a
    // memory-backed scratch directory keeps a year of them quick.
    const char* oldTemp = std::getenv("TMPDIR");
    const std::string keep = oldTemp ? oldTemp : "";
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    TempDirectory dir("tockwise-year");
    if (oldTemp)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_TRUE(openSimDatabase(dir));
    if (daylightSaving) {
        // UTC+1, and UTC+2 from the last Sunday of March to that of October.
        fakeSystemClock.zoneChanges = {{0, static_cast<int64_t>(kTimeHour)},
                                       {civil(2027, 3, 28, 1), static_cast<int64_t>(2 * kTimeHour)},
                                       {civil(2027, 10, 31, 1), static_cast<int64_t>(kTimeHour)}};
    }
    settings.saferShutdown = 1;
    settings.exclusionEnabled = 1;
    settings.exclusionStart = civil(2001, 1, 1, 12);
    settings.exclusionEnd = civil(2001, 1, 1, 13, 29);
    settings.currentView = 1;  // the list that column clicks sort
    saveSettings(false);
    sim.dialogsCloseAtOnce = false;

    std::mt19937 rng(20261221);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const TimeValue yearStart = civil(2027, 1, 1);
    const TimeValue yearEnd = civil(2028, 1, 1);
    std::vector<ModelAlarm> alarms;
    auto add = [&](const AlarmSpec& spec) {
        AlarmSpec a = spec;
        a.text = nameOf(alarms.size());
        alarms.push_back({a, fakeUtcNow()});
        return addSimAlarm(a);
    };
    for (int i = 0; i < 1000; ++i) ASSERT_GE(add(randomAlarm(rng, yearStart, 364)), 0);

    // The moments at which an alarm of the start is due (UTC), so the user's
    // actions (a sort rescans 100 ms later) never meet one.
    std::set<TimeValue> dueMoments;
    auto noteDue = [&](const AlarmSpec& a) {
        for (TimeValue o : occurrences(a, yearEnd)) dueMoments.insert(fakeUtcOf(o));
    };
    for (const ModelAlarm& m : alarms) noteDue(m.spec);
    auto nearDue = [&](TimeValue utc) {
        auto it = dueMoments.lower_bound(utc - 2 * kTimeSecond);
        return it != dueMoments.end() && *it <= utc + 2 * kTimeSecond;
    };

    // The program runs from the first second of the year, with about forty
    // disruptions at random moments, at least a day apart, and the user's
    // actions before each.
    setFakeUtc(fakeUtcOf(yearStart) + 500 * kMs);
    settings.lastScanTime = fakeNow();
    startRun();
    std::vector<Gap> gaps;
    size_t sorts = 0, added = 0, deletedWithDialogOpen = 0;
    TimeValue t = yearStart;
    while (true) {
        t += static_cast<TimeValue>(pick(2, 16)) * kTimeDay +
             static_cast<TimeValue>(pick(0, 86399)) * kTimeSecond;
        while (!quietMoment(t) || nearDue(fakeUtcOf(t))) t += 97 * kTimeMinute;
        if (t > yearEnd - 10 * kTimeDay) break;
        runUntil(t);

        // The user: deletes an alarm from the main window, preferably one
        // whose notification is still open; adds alarms (the allocation may
        // reuse that slot or compact the file); closes the notifications;
        // sorts the list by a column.
        if (pick(0, 2) > 0) {
            int32_t slot = -1;
            if (!sim.openDialogs.empty() && pick(0, 1)) {
                const HeldSlot& held = *sim.openDialogs[pick(0, int(sim.openDialogs.size()) - 1)];
                slot = held.get();
                if (slot >= 0) ++deletedWithDialogOpen;
            }
            if (slot < 0) slot = slotNamed(nameOf(pick(0, int(alarms.size()) - 1)));
            if (slot > 0) {
                char text[kAlarmTextWidth];
                readText(slot, FieldAlarmText, text, sizeof text);
                acquireDatabase();
                deleteRecord(slot);
                releaseDatabase();
                const size_t id = std::stoul(std::string(text).substr(1));
                if (alarms[id].deletedAt == 0) alarms[id].deletedAt = fakeUtcNow();
                scanNowOrSoon();
            }
        }
        for (int n = pick(0, 3); n > 0; --n) {
            const TimeValue from = fakeNow() + kTimeHour;
            AlarmSpec a = randomAlarm(rng, from - from % kTimeDay + kTimeDay, 20);
            if (a.time <= from) a.time += kTimeDay;
            ASSERT_GE(add(a), 0);
            noteDue(alarms.back().spec);
            ++added;
            scanNowOrSoon();
        }
        closeSimDialogs();
        if (pick(0, 1) && sortAlarmList(pick(1, kAlarmColumns - 1))) ++sorts;
        runUntil(t + kTimeSecond);

        const TimeValue from = fakeUtcNow();
        TimeValue span = static_cast<TimeValue>(pick(60, 3 * 86400)) * kTimeSecond;
        while (!quietMoment(fakeNow() + span)) span += 61 * kTimeMinute;
        switch (pick(0, 3)) {
            case 0:
                endRun();
                setFakeUtc(from + span);
                startRun();
                gaps.push_back({Closed, from, from + span});
                break;
            case 1:
                if (pick(0, 1)) onPowerSuspend();
                sleepMachine(span);
                onPowerResume();
                gaps.push_back({Asleep, from, from + span});
                break;
            case 2: {
                const TimeValue delta = span % (6 * kTimeHour);
                if (!quietMoment(fakeNow() + delta)) break;
                changeClock(static_cast<int64_t>(delta));
                gaps.push_back({ClockForward, from, from + delta});
                break;
            }
            default: {
                // Set back by up to an hour: that hour comes again.
                const TimeValue delta = span % kTimeHour;
                if (!quietMoment(fakeNow() - delta)) break;
                changeClock(-static_cast<int64_t>(delta));
                break;
            }
        }
    }
    runUntil(yearEnd);
    closeSimDialogs();

    // Every firing, by alarm and occurrence.
    std::map<std::pair<size_t, TimeValue>, TimeValue> fired;
    std::map<size_t, std::vector<TimeValue>> firedOf;  // the occurrences that ran, by alarm
    for (const HandOver& h : sim.handOvers) {
        ASSERT_EQ(h.text.substr(0, 1), "#");
        const size_t id = std::stoul(h.text.substr(1));
        ASSERT_TRUE(fired.emplace(std::make_pair(id, h.alarmTime), h.atUtc).second)
            << h.text << " ran twice for one occurrence";
        firedOf[id].push_back(h.alarmTime);
    }

    // Expected: on time, or replayed after a gap or the zone, or not at all.
    struct Expect {
        TimeValue due;
        size_t id;
        TimeValue occurrence;
    };
    std::vector<Expect> onTime;
    size_t replays = 0, skipped = 0, heldBack = 0, settling = 0;
    // The replays after a gap or a zone take a moment: an alarm due then
    // is found among them, and runs late or passes by the same rules.
    std::vector<TimeValue> replayStarts;
    for (const Gap& g : gaps) replayStarts.push_back(g.to);
    for (TimeValue d = dayOf(yearStart); d < yearEnd; d += kTimeDay)
        replayStarts.push_back(fakeUtcOf(d + 13 * kTimeHour + 30 * kTimeMinute));
    std::sort(replayStarts.begin(), replayStarts.end());
    auto settlingAt = [&](TimeValue due) {
        auto it = std::upper_bound(replayStarts.begin(), replayStarts.end(), due);
        return it != replayStarts.begin() && due - *std::prev(it) <= 60 * kTimeSecond;
    };
    for (size_t id = 0; id < alarms.size(); ++id) {
        const ModelAlarm& m = alarms[id];
        const AlarmSpec& a = m.spec;
        SCOPED_TRACE(nameOf(id));
        if (!a.enabled) {
            ASSERT_EQ(firedOf.count(id), 0u) << "a disabled alarm ran";
            continue;
        }
        const std::vector<TimeValue> all = occurrences(a, yearEnd);
        const std::set<TimeValue> known(all.begin(), all.end());
        for (TimeValue occurrence : firedOf[id])
            ASSERT_TRUE(known.count(occurrence)) << "ran at a time that is no occurrence";
        const Gap* lastGap = nullptr;
        bool firstInGap = true;
        TimeValue lastDue = 0, zoneDay = 0;
        for (TimeValue o : all) {
            const TimeValue due = fakeUtcOf(o);
            const auto it = fired.find({id, o});
            // Times that a spring-forward change skipped come together at
            // its end: an alarm runs once for all of them.
            const bool together = due == lastDue;
            lastDue = due;
            if (together || (m.deletedAt && due > m.deletedAt)) {
                ASSERT_EQ(it, fired.end()) << "ran although passed over or deleted: " << o;
                ++skipped;
                continue;
            }
            const Gap* gap = nullptr;
            for (const Gap& g : gaps)
                if (due > g.from && due <= g.to) gap = &g;
            if (gap != lastGap) firstInGap = true;
            lastGap = gap;
            if (gap) {
                // Closed or asleep: the stored (first) occurrence is replayed
                // at the start or the wake unless Casual or a shutdown kind.
                // The clock moved on: one-time alarms are replayed, repeating
                // ones move on.
                const bool replay =
                    gap->kind == ClockForward ? oneTime(a) : firstInGap && replayedAtStart(a);
                firstInGap = false;
                if (!replay) {
                    ASSERT_EQ(it, fired.end()) << "ran although passed over: " << o;
                    ++skipped;
                    continue;
                }
                ASSERT_NE(it, fired.end()) << "not replayed: " << o << " gap kind " << gap->kind;
                EXPECT_GE(it->second, gap->to);
                EXPECT_LE(it->second, gap->to + 60 * kTimeSecond) << "replayed late";
                ++replays;
                continue;
            }
            if (inZone(o)) {
                // Held back: the first time of the day's zone runs once at its
                // end under the start-up rules; the others pass.
                ++heldBack;
                const bool first = dayOf(o) != zoneDay;
                zoneDay = dayOf(o);
                if (!first || !replayedAtStart(a)) {
                    ASSERT_EQ(it, fired.end()) << "ran inside the zone: " << o;
                    ++skipped;
                    continue;
                }
                const TimeValue end = fakeUtcOf(dayOf(o) + 13 * kTimeHour + 30 * kTimeMinute);
                ASSERT_NE(it, fired.end()) << "held back and lost: " << o;
                EXPECT_GE(it->second, end);
                EXPECT_LE(it->second, end + 60 * kTimeSecond) << "replayed late after the zone";
                ++replays;
                continue;
            }
            if (settlingAt(due)) {
                ++settling;
                if (it == fired.end()) {
                    ASSERT_FALSE(replayedAtStart(a)) << "lost while others were replayed: " << o;
                    ++skipped;
                } else {
                    EXPECT_GE(it->second, due);
                    EXPECT_LE(it->second, due + 60 * kTimeSecond);
                    ++replays;
                }
                continue;
            }
            ASSERT_NE(it, fired.end()) << "lost: " << o;
            onTime.push_back({due, id, o});
        }
    }
    // On time: within 2 ms, or right behind the alarms due at the same moment
    // (each next one follows the 100 ms rescan).
    std::map<TimeValue, size_t> together;
    for (const Expect& e : onTime) ++together[e.due];
    for (const Expect& e : onTime) {
        const TimeValue at = fired[{e.id, e.occurrence}];
        ASSERT_GE(at, e.due) << nameOf(e.id) << " ran early";
        ASSERT_LE(at - e.due, (2 + 102 * (together[e.due] - 1)) * kMs)
            << nameOf(e.id) << " ran late at " << e.occurrence;
    }
    // Boot alarms do not count above; everything that ran is accounted for.
    std::cout << onTime.size() << " on time, " << replays << " replayed, " << skipped
              << " passed over by the rules (" << heldBack << " held back by the zone), "
              << settling << " due during replays, " << gaps.size() << " gaps, " << sorts
              << " sorts, " << added << " added, " << deletedWithDialogOpen
              << " deleted with the notification open\n";
    EXPECT_GT(onTime.size(), 10000u);
    EXPECT_GT(replays, 20u);
    EXPECT_GT(skipped, 20u);
    EXPECT_GT(sorts, 0u);
    EXPECT_GT(deletedWithDialogOpen, 0u);
    EXPECT_EQ(fired.size(), onTime.size() + replays);
    closeFile(recordFile.file);
}

TEST(SchedulerYear, ThousandAlarmsAgainstThePlainModel) { runYearAgainstTheModel(false); }

TEST(SchedulerYear, ThousandAlarmsAcrossDaylightSavingChanges) { runYearAgainstTheModel(true); }

}  // namespace
