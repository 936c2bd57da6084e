// Next occurrences. Fixed steps are taken by division, so an alarm decades in
// the past with a one-second interval costs no more than one a step behind.
#include "schedule/next_occurrence.h"

#include "platform/clock.h"
#include "schedule/alarm_snapshot.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"

namespace {

constexpr TimeValue kFixedStep[5] = {kTimeSecond, kTimeMinute, kTimeHour, kTimeDay, 7 * kTimeDay};
constexpr uint32_t kLastYear = 30827;  // the last year a time value converts to

// The smallest time + k * step, k >= 1, at or after reference (time <= reference).
bool stepFixed(TimeValue time, TimeValue step, TimeValue reference, TimeValue* next) {
    uint64_t k = (reference - time) / step + ((reference - time) % step != 0);
    if (k == 0) k = 1;
    if (k > (~uint64_t{0} - time) / step) return false;  // beyond any time value
    *next = time + k * step;
    return true;
}

// Months or years: the calendar fields go on counting, and a date that does
// not exist (31 April, 29 February of a common year) is passed over.
bool stepCalendar(TimeValue time, uint64_t months, TimeValue reference, TimeValue* next) {
    CivilTime a, t;
    if (!timeToCivil(time, &a) || !timeToCivil(reference, &t)) return false;
    uint64_t month = uint64_t{a.year} * 12 + (a.month - 1);  // months since year 0
    const uint64_t target = uint64_t{t.year} * 12 + (t.month - 1);
    // Jump close to the reference first: every step before it lands earlier.
    if (target > month + months) month += (target - month) / months * months - months;
    for (;;) {
        month += months;
        if (month / 12 > kLastYear) return false;
        CivilTime c = a;
        c.year = static_cast<uint16_t>(month / 12);
        c.month = static_cast<uint16_t>(month % 12 + 1);
        TimeValue candidate;
        if (civilToTime(c, &candidate) && candidate >= reference) {
            *next = candidate;
            return true;
        }
    }
}

bool nextSelectedDay(const RepeatRule& rule, TimeValue time, TimeValue reference, TimeValue* next) {
    CivilTime a, t;
    if (!timeToCivil(time, &a) || !timeToCivil(reference, &t)) return false;
    // Today counts while the alarm's minute is still ahead (seconds are not compared).
    const bool today = a.hour * 60 + a.minute > t.hour * 60 + t.minute;
    for (uint32_t k = today ? 0 : 1; k <= 9; ++k) {
        if (!(rule.weekDays & (1u << ((t.dayOfWeek + k) % 7)))) continue;
        CivilTime c = t;
        c.hour = a.hour;
        c.minute = a.minute;
        c.second = a.second;
        c.milliseconds = a.milliseconds;
        TimeValue day;
        if (!civilToTime(c, &day)) return false;
        *next = day + k * kTimeDay;
        return true;
    }
    return false;
}

}  // namespace

bool nextOccurrence(const RepeatRule& rule, TimeValue time, TimeValue reference, int state,
                    TimeValue* next) {
    if (reference <= time) return false;  // not due yet
    uint32_t unit = rule.repeatUnit;
    uint32_t count = rule.repeatInterval ? rule.repeatInterval : 1;
    switch (rule.repeatType) {
        case RepeatSetOnBoot:
            if (state != StartingUp) return false;
            // Placed one interval after the first scan of this run.
            time = reference;
            break;
        case RepeatDeleteAfter:
            if (state != RefugeeCheck) return false;
            unit = UnitDays;
            count = 3;
            break;
        case RepeatEvery:
            break;
        case RepeatSelectedDays:
            return nextSelectedDay(rule, time, reference, next);
        default:
            return false;
    }
    if (unit < UnitMonths) {
        const unsigned __int128 step = static_cast<unsigned __int128>(kFixedStep[unit]) * count;
        if (step > ~uint64_t{0}) return false;
        return stepFixed(time, static_cast<TimeValue>(step), reference, next);
    }
    return stepCalendar(time, unit == UnitMonths ? uint64_t{count} : uint64_t{count} * 12,
                        reference, next);
}

bool ruleRepeats(const RepeatRule& rule) {
    return rule.repeatType == RepeatEvery ||
           (rule.repeatType == RepeatSelectedDays && (rule.weekDays & 0x7F) != 0);
}

bool skipNextOccurrence(const RepeatRule& rule, TimeValue time, TimeValue now, TimeValue* moved) {
    if (!ruleRepeats(rule)) return false;
    TimeValue next = time;
    if (time < now && !nextOccurrence(rule, time, now, Normal, &next)) return false;
    return nextOccurrence(rule, next, next + 1, Normal, moved);
}

namespace {

bool skipStored(int32_t slot) {
    const DatabaseHold hold = DatabaseHold::takeWithin3s();
    if (!hold || slot < 0 || getStatus(slot) != StatusInUse) return false;
    RepeatRule rule;
    rule.repeatType = readNumber(slot, FieldRepeatType);
    rule.repeatInterval = readNumber(slot, FieldRepeatInterval);
    rule.repeatUnit = readNumber(slot, FieldRepeatUnit);
    for (uint32_t d = 0; d < 7; ++d)
        if (readNumber(slot, weekDayField(d))) rule.weekDays |= static_cast<uint8_t>(1u << d);
    TimeValue moved = 0;
    if (!skipNextOccurrence(rule, readAlarmTime(slot), localNowValue(), &moved)) return false;
    writeAlarmTime(slot, moved);
    return true;
}

}  // namespace

SkipOutcome skipNextOccurrenceOf(int32_t slot) {
    // A skip the file did not take leaves the alarm to ring at the time the
    // user meant to pass over: said, as any other change that failed.
    if (!beginUserChange()) return SkipOutcome::NotStored;
    const bool skipped = skipStored(slot);
    if (!endUserChange()) return SkipOutcome::NotStored;
    return skipped ? SkipOutcome::Skipped : SkipOutcome::CannotSkip;
}

void advanceAlarms(TimeValue reference) {
    // Only the holder of the flag may move records.
    if (!DatabaseBusy.load()) return;
    AlarmSnapshot snapshot;
    snapshot.read();
    advanceIn(snapshot, reference, heldBackByZone);
}

int isOutsideExclusionZone(TimeValue t) {
    CivilTime at, start, end;
    if (!timeToCivil(t, &at) || !timeToCivil(settings.exclusionStart, &start) ||
        !timeToCivil(settings.exclusionEnd, &end))
        return 1;
    const int m = at.hour * 60 + at.minute;
    // A zone whose start is after its end (one across midnight) holds nothing.
    return m < start.hour * 60 + start.minute || m > end.hour * 60 + end.minute ? 1 : 0;
}

TimeValue exclusionZoneEnd(TimeValue t) {
    CivilTime at, end;
    if (isOutsideExclusionZone(t) || !timeToCivil(t, &at) ||
        !timeToCivil(settings.exclusionEnd, &end))
        return t;
    at.hour = end.hour;
    at.minute = end.minute;
    at.second = 0;
    at.milliseconds = 0;
    TimeValue last;
    return civilToTime(at, &last) ? last + kTimeMinute : t;
}

int dayOffset(int day, int month, int year) {
    CivilTime today;
    TimeValue now = localNowValue();
    if (timeToCivil(now, &today) && today.day == day && today.month == month && today.year == year)
        return 0;
    CivilTime tomorrow;
    if (timeToCivil(now + kTimeDay, &tomorrow) && tomorrow.day == day && tomorrow.month == month &&
        tomorrow.year == year)
        return 1;
    return 2;
}
