#pragma once
// Alarm times are local wall-clock values, but a timer counts elapsed time:
// across a change of the zone's bias (daylight saving) the two part by the
// change. The scheduler therefore waits for the moment the local clock
// reaches an alarm's time, found through the zone's own rules.
#include "util/time_value.h"

// The UTC moment, at or after `from` (UTC), when the local clock first reads
// `local` or later: a time that a spring-forward change skips comes at the
// first moment after the gap, one that the autumn change shows twice at its
// first showing. Assumes at most one change between `from` and that moment
// (zones change twice a year; the scheduler waits under five days). False
// when the clock or the zone's rules cannot be read.
bool wallClockMoment(TimeValue local, TimeValue from, TimeValue* utc);

// The time from now until the local clock reads `local`, in time units; 0
// when it already has (the clock reads it or later, or a change set the
// clock back after it was shown). Without the zone's rules, the plain
// difference of local times.
TimeValue timeUntilWallClock(TimeValue local);

// What the local clock reads at the first moment it reads `local` or later
// from now on: `local` itself, or the end of a spring-forward gap it falls in.
TimeValue wallClockReading(TimeValue local);

// True when the local clock read `local` at some moment of the last day: it
// is behind that reading now only because an autumn change set it back.
bool wallClockShownRecently(TimeValue local);

// The time alarms count as dealt with up to at `now`: now, unless the local
// clock reads less than `last` only because an autumn change set it back
// (the alarms up to last ran before), then last. A clock set back by hand
// brings the scan time back with it.
TimeValue scanTimeAtNow(TimeValue last, TimeValue now);
