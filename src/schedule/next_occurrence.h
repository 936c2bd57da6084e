#pragma once
// When each alarm next occurs: moving repeating alarms forward past a
// reference time, the exclusion zone of the day, and today/tomorrow.
#include <cstdint>

#include "util/time_value.h"

// What advancing reads of one alarm.
struct RepeatRule {
    uint32_t repeatType = 0;
    uint32_t repeatInterval = 0;  // 0 is taken as 1, so a damaged record never stalls a scan
    uint32_t repeatUnit = 0;
    uint8_t weekDays = 0;  // bit d set: weekday d (0 = Sunday) is selected
};

// The time an enabled alarm at `time` moves to when the reference time is
// `reference`, in the given scheduler.state. False when the rule leaves it
// where it is: not yet due (reference not later than time), "Just Once",
// "Delete After" outside the refugee pass, "Set on Boot" after start-up,
// "Selected Days" without a day, or no later occurrence that a time value
// can hold.
bool nextOccurrence(const RepeatRule& rule, TimeValue time, TimeValue reference, int state,
                    TimeValue* next);

// True for the rules that come back by themselves: "Repeat Every" and
// "Selected Days" with a day. "Skip Next" is offered for these only.
bool ruleRepeats(const RepeatRule& rule);
// "Skip Next": the occurrence after the alarm's next one (its stored time,
// or the first occurrence at or after now when that has passed). False when
// the rule does not repeat or has no such occurrence.
bool skipNextOccurrence(const RepeatRule& rule, TimeValue time, TimeValue now, TimeValue* moved);
// Skip Next on an alarm of the open database, written back as a user change
// (a read-only file or one that could not take it has been said). Takes
// DatabaseBusy within three seconds; CannotSkip when busy or the rule does not repeat.
enum class SkipOutcome { Skipped, CannotSkip, NotStored };
SkipOutcome skipNextOccurrenceOf(int32_t slot);

// Moves every enabled in-use alarm whose time is before the reference to
// its next occurrence at or after it, writing the time back, except those the
// exclusion zone holds back for their replay (heldBackByZone). The caller
// holds DatabaseBusy; with the flag clear nothing happens.
void advanceAlarms(TimeValue reference);

// 1 when an alarm at time t may run, 0 when its hour and minute lie inside
// the zone exclusionStart..exclusionEnd (both ends included; a zone whose
// start is later than its end holds nothing).
int isOutsideExclusionZone(TimeValue t);

// The first moment after the zone that holds t: the minute after the
// zone's end on t's day (its end minute is inside). t when the zone does
// not hold it.
TimeValue exclusionZoneEnd(TimeValue t);

// 0 when the date is today, 1 tomorrow, 2 any other day.
int dayOffset(int day, int month, int year);
