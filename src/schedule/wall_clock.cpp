// The zone's rules are read one moment at a time (the local time of a UTC
// moment); a change of bias is found by halving the stretch it lies in.
#include "schedule/wall_clock.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/system_clock.h"

namespace {

constexpr TimeValue kMillisecond = 10'000;

// Local minus UTC at a moment, in time units. Both sides are read at whole
// milliseconds, the resolution of the conversion.
bool biasAt(TimeValue utc, int64_t* bias) {
    utc -= utc % kMillisecond;
    CivilTime local{};
    TimeValue value = 0;
    if (!platformUtcToLocal(utc, &local) || !civilToTime(local, &value)) return false;
    *bias = static_cast<int64_t>(value - utc);
    return true;
}

bool utcNowValue(TimeValue* now) { return civilToTime(platformUtcTime(), now); }

// The first whole millisecond in (lo, hi] whose bias is not `before`; the
// bias at hi differs from it, and at most one change lies between.
bool changeBetween(TimeValue lo, TimeValue hi, int64_t before, TimeValue* at) {
    lo -= lo % kMillisecond;
    hi += (kMillisecond - hi % kMillisecond) % kMillisecond;
    while (hi - lo > kMillisecond) {
        const TimeValue mid = lo + (hi - lo) / kMillisecond / 2 * kMillisecond;
        int64_t bias;
        if (!biasAt(mid, &bias)) return false;
        (bias == before ? lo : hi) = mid;
    }
    *at = hi;
    return true;
}

}  // namespace

bool wallClockMoment(TimeValue local, TimeValue from, TimeValue* utc) {
    int64_t atFrom, atFirst, atSecond;
    if (!biasAt(from, &atFrom)) return false;
    if (from + atFrom >= local) {
        *utc = from;  // the clock reads it already
        return true;
    }
    // Where the clock would read it by the bias of now; a change on the way
    // shows as another bias there.
    const TimeValue first = local - atFrom;
    if (!biasAt(first, &atFirst)) return false;
    if (atFirst == atFrom) {
        *utc = first;
        return true;
    }
    const TimeValue second = local - atFirst;
    if (!biasAt(second, &atSecond)) return false;
    if (atSecond == atFirst && second >= from) {
        *utc = second;  // beyond the change, by its new bias
        return true;
    }
    // Skipped by a change forward: the clock passes it at the change.
    return changeBetween(from, first, atFrom, utc);
}

TimeValue timeUntilWallClock(TimeValue local) {
    TimeValue now, moment;
    if (utcNowValue(&now) && wallClockMoment(local, now, &moment)) return moment - now;
    const TimeValue localNow = localNowValue();
    return local > localNow ? local - localNow : 0;
}

TimeValue wallClockReading(TimeValue local) {
    // A day before the moment, whatever the bias, the clock reads less.
    TimeValue moment;
    int64_t bias;
    if (local <= kTimeDay || !wallClockMoment(local, local - kTimeDay, &moment) ||
        !biasAt(moment, &bias))
        return local;
    const TimeValue reading = moment - moment % kMillisecond + static_cast<TimeValue>(bias);
    return reading > local ? reading : local;
}

bool wallClockShownRecently(TimeValue local) {
    TimeValue now, moment;
    if (!utcNowValue(&now) || now <= kTimeDay) return false;
    return wallClockMoment(local, now - kTimeDay, &moment) && moment <= now;
}

TimeValue scanTimeAtNow(TimeValue last, TimeValue now) {
    return last > now && wallClockShownRecently(last) ? last : now;
}
