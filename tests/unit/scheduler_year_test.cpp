// A year of scheduling on simulated time: 1,000 random alarms of every repeat
// type, with restarts, sleeps and clock changes, checked against a plain
// model of when each alarm is due, written here without the scheduler's code.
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
#include "schedule/alarm_scan.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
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

// A stretch of wall-clock time in which the program did not watch the clock.
enum GapKind { Closed, Asleep, ClockForward };
struct Gap {
    GapKind kind;
    TimeValue from, to;  // (from, to]
};

// --- the run ----------------------------------------------------------------

AlarmSpec randomAlarm(std::mt19937& rng, TimeValue yearStart) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    AlarmSpec a;
    a.enabled = pick(0, 99) < 95 ? 1 : 0;
    a.flags = (pick(0, 99) < 15 ? uint32_t{AlarmFlags::Casual} : 0u) |
              (pick(0, 9) == 0 ? uint32_t{AlarmFlags::Subtle} : 0u);
    a.action = static_cast<uint32_t>(pick(0, 17));
    a.warnOrCutoff = pick(0, 1) ? 5 : 0;
    const int kind = pick(0, 99);
    const TimeValue second = static_cast<TimeValue>(pick(0, 86399)) * kTimeSecond;
    if (kind < 30) {
        a.repeatType = RepeatJustOnce;
        a.time = yearStart + static_cast<TimeValue>(pick(0, 363)) * kTimeDay + second;
    } else if (kind < 45) {
        a.repeatType = RepeatDeleteAfter;
        a.time = yearStart + static_cast<TimeValue>(pick(0, 363)) * kTimeDay + second;
    } else if (kind < 85) {
        a.repeatType = RepeatEvery;
        a.time = yearStart + static_cast<TimeValue>(pick(0, 30)) * kTimeDay + second;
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
        a.time = yearStart + static_cast<TimeValue>(pick(0, 6)) * kTimeDay + second;
        a.weekDays[pick(0, 6)] = 1;
        if (pick(0, 1)) a.weekDays[pick(0, 6)] = 1;
    }
    return a;
}

TEST(SchedulerYear, ThousandAlarmsAgainstThePlainModel) {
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
    settings.saferShutdown = 1;
    saveSettings(false);

    std::mt19937 rng(20261221);
    const TimeValue yearStart = civil(2027, 1, 1);
    const TimeValue yearEnd = civil(2028, 1, 1);
    std::map<int32_t, AlarmSpec> alarms;
    for (int i = 0; i < 1000; ++i) {
        const AlarmSpec a = randomAlarm(rng, yearStart);
        const int32_t slot = addSimAlarm(a);
        ASSERT_GE(slot, 0);
        alarms[slot] = a;
    }

    // The program runs from the first second of the year, with about forty
    // disruptions at random moments, at least a day apart.
    setFakeTime(yearStart + 500 * kMs);
    settings.lastScanTime = fakeNow();
    startRun();
    std::vector<Gap> gaps;
    TimeValue t = yearStart;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    while (true) {
        t += static_cast<TimeValue>(pick(2, 16)) * kTimeDay +
             static_cast<TimeValue>(pick(0, 86399)) * kTimeSecond;
        if (t > yearEnd - 10 * kTimeDay) break;
        runUntil(t + 500 * kMs);
        const TimeValue from = fakeNow();
        const TimeValue span = static_cast<TimeValue>(pick(60, 3 * 86400)) * kTimeSecond;
        switch (pick(0, 3)) {
            case 0:
                endRun();
                setFakeTime(from + span);
                startRun();
                gaps.push_back({Closed, from, from + span});
                break;
            case 1:
                sleepMachine(span);
                scanNowOrSoon();  // the resume broadcast
                gaps.push_back({Asleep, from, from + span});
                break;
            case 2:
                changeClock(static_cast<int64_t>(span % (6 * kTimeHour)));
                gaps.push_back({ClockForward, from, from + span % (6 * kTimeHour)});
                break;
            default:
                // Set back by up to an hour: that hour comes again.
                changeClock(-static_cast<int64_t>(span % kTimeHour));
                break;
        }
    }
    runUntil(yearEnd);

    // Every firing, by alarm and occurrence.
    std::map<std::pair<int32_t, TimeValue>, TimeValue> fired;
    for (const HandOver& h : sim.handOvers) {
        ASSERT_TRUE(fired.emplace(std::make_pair(h.slot, h.alarmTime), h.at).second)
            << "slot " << h.slot << " ran twice for one occurrence";
    }

    // Expected: on time, or replayed after a gap, or not at all.
    struct Expect {
        TimeValue occurrence;
        int32_t slot;
    };
    std::vector<Expect> onTime;
    size_t replays = 0, skipped = 0;
    for (const auto& [slot, a] : alarms) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        if (!a.enabled) {
            for (const auto& f : fired) ASSERT_NE(f.first.first, slot) << "a disabled alarm ran";
            continue;
        }
        const std::vector<TimeValue> all = occurrences(a, yearEnd);
        const std::set<TimeValue> known(all.begin(), all.end());
        for (const auto& f : fired) {
            if (f.first.first == slot) {
                ASSERT_TRUE(known.count(f.first.second)) << "ran at a time that is no occurrence";
            }
        }
        bool firstInGap = true;
        const Gap* lastGap = nullptr;
        for (TimeValue o : all) {
            const Gap* gap = nullptr;
            for (const Gap& g : gaps)
                if (o > g.from && o <= g.to) gap = &g;
            if (gap != lastGap) firstInGap = true;
            lastGap = gap;
            const auto it = fired.find({slot, o});
            if (!gap) {
                ASSERT_NE(it, fired.end()) << "lost: " << o;
                onTime.push_back({o, slot});
                continue;
            }
            // Closed: the stored (first) occurrence is replayed at the start
            // unless Casual or a shutdown kind. Asleep or the clock moved on:
            // one-time alarms are replayed, repeating ones move on.
            const bool replay = gap->kind == Closed ? firstInGap && replayedAtStart(a) : oneTime(a);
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
        }
    }
    // On time: within 2 ms, or right behind the alarms due at the same moment
    // in lower slots (each next one follows the 100 ms rescan).
    std::sort(onTime.begin(), onTime.end(), [](const Expect& x, const Expect& y) {
        return x.occurrence != y.occurrence ? x.occurrence < y.occurrence : x.slot < y.slot;
    });
    size_t tieRank = 0;
    for (size_t i = 0; i < onTime.size(); ++i) {
        tieRank = i > 0 && onTime[i].occurrence == onTime[i - 1].occurrence ? tieRank + 1 : 0;
        const TimeValue at = fired[{onTime[i].slot, onTime[i].occurrence}];
        ASSERT_GE(at, onTime[i].occurrence) << "slot " << onTime[i].slot << " ran early";
        ASSERT_LE(at - onTime[i].occurrence, (2 + 102 * tieRank) * kMs)
            << "slot " << onTime[i].slot << " ran late at " << onTime[i].occurrence;
    }
    // Boot alarms do not count above; everything that ran is accounted for.
    std::cout << onTime.size() << " on time, " << replays << " replayed, " << skipped
              << " passed over by the rules, " << gaps.size() << " gaps\n";
    EXPECT_GT(onTime.size(), 10000u);
    EXPECT_GT(replays, 20u);
    EXPECT_GT(skipped, 20u);
    EXPECT_EQ(fired.size(), onTime.size() + replays);
    closeFile(recordFile.file);
}

}  // namespace
