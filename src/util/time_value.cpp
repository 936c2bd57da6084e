/*
 * Converts between a calendar record and a count of 100-ns units from the start of 1601, handling
 * whole days and the time of day separately. Both directions share the leap-year rule and the
 * table of month starts, so a valid record converted to a count and back gives the same date and
 * time. Neither direction writes its result when it returns false.
 */
#include "util/time_value.h"

namespace {

constexpr uint16_t kFirstYear = 1601;
constexpr uint16_t kLastYear = 30827;  // the last year SystemTimeToFileTime accepts
constexpr TimeValue kTimeMillisecond = 10'000ULL;
constexpr TimeValue kFirstInvalid = 0x8000000000000000ULL;  // FileTimeToSystemTime refuses these

bool isLeapYear(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t daysInMonth(uint32_t year, uint32_t month) {
    static const uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table unchecked; civilToTime tests its range before it asks for the
    // length.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the first of January of year (year >= 1601).
uint64_t daysBeforeYear(uint32_t year) {
    // For 2001 y is 400, giving 146000 + 100 - 4 + 1 = 146097 days, one full 400-year cycle.
    uint64_t y = year - 1601;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

uint32_t daysBeforeMonth(uint32_t year, uint32_t month) {
    static const uint16_t kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return kCumulative[month - 1] + (month > 2 && isLeapYear(year) ? 1 : 0);
}

}  // namespace

bool civilToTime(const CivilTime& civil, TimeValue* out) {
    if (civil.year < kFirstYear || civil.year > kLastYear) return false;
    if (civil.month < 1 || civil.month > 12) return false;
    if (civil.day < 1 || civil.day > daysInMonth(civil.year, civil.month)) return false;
    if (civil.hour > 23 || civil.minute > 59 || civil.second > 59 || civil.milliseconds > 999) {
        return false;
    }
    uint64_t days =
        daysBeforeYear(civil.year) + daysBeforeMonth(civil.year, civil.month) + (civil.day - 1);
    uint64_t seconds = ((days * 24 + civil.hour) * 60 + civil.minute) * 60 + civil.second;
    *out = seconds * kTimeSecond + civil.milliseconds * kTimeMillisecond;
    return true;
}

bool timeToCivil(TimeValue value, CivilTime* out) {
    if (value >= kFirstInvalid) return false;
    uint64_t days = value / kTimeDay;
    uint64_t rest = value % kTimeDay;

    // 400-year cycles of 146097 days, then centuries, four-year groups and years.
    uint64_t cycles = days / 146097;
    uint64_t d = days % 146097;
    uint64_t centuries = d / 36524;
    if (centuries == 4) centuries = 3;  // the last day of a cycle (31 December of a 400th year)
    d -= centuries * 36524;
    uint64_t quads = d / 1461;
    d %= 1461;
    uint64_t years = d / 365;
    if (years == 4) years = 3;  // 31 December of a leap year
    d -= years * 365;
    uint32_t year =
        static_cast<uint32_t>(1601 + cycles * 400 + centuries * 100 + quads * 4 + years);

    // d is now the zero-based day of the year, and month rises while the next month starts at or
    // before it. A d of 59 is 1 March in a common year and 29 February in a leap year.
    uint32_t month = 1;
    while (month < 12 && d >= daysBeforeMonth(year, month + 1)) ++month;
    uint32_t day = static_cast<uint32_t>(d - daysBeforeMonth(year, month)) + 1;

    out->year = static_cast<uint16_t>(year);
    out->month = static_cast<uint16_t>(month);
    out->day = static_cast<uint16_t>(day);
    // Day 0 gives (0 + 1) % 7 = 1, which is Monday when Sunday is 0.
    out->dayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    out->hour = static_cast<uint16_t>(rest / kTimeHour);
    rest %= kTimeHour;
    out->minute = static_cast<uint16_t>(rest / kTimeMinute);
    rest %= kTimeMinute;
    out->second = static_cast<uint16_t>(rest / kTimeSecond);
    rest %= kTimeSecond;
    // Units below a millisecond are dropped, so converting back can give a slightly smaller count.
    out->milliseconds = static_cast<uint16_t>(rest / kTimeMillisecond);
    return true;
}
