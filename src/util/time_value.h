#pragma once
// Local wall-clock times as 64-bit counts of 100-ns units since 1601-01-01
// 00:00 (the FILETIME layout), converted to and from a calendar record with
// Windows' rules and no time-zone conversion.
#include <cstdint>

// Same member order and widths as SYSTEMTIME.
struct CivilTime {
    uint16_t year;
    uint16_t month;      // 1-12
    uint16_t dayOfWeek;  // 0 = Sunday; ignored on input, filled in on output
    uint16_t day;        // 1-31
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

using TimeValue = uint64_t;

constexpr TimeValue kTimeSecond = 10'000'000ULL;
constexpr TimeValue kTimeMinute = 60 * kTimeSecond;
constexpr TimeValue kTimeHour = 60 * kTimeMinute;
constexpr TimeValue kTimeDay = 24 * kTimeHour;

// SystemTimeToFileTime: false for an invalid date or time (31 April, 29 February
// of a common year, hour 24, ...) or a year outside 1601-30827.
bool civilToTime(const CivilTime& civil, TimeValue* out);
// FileTimeToSystemTime: false for values whose top bit is set; fills dayOfWeek.
bool timeToCivil(TimeValue value, CivilTime* out);

inline uint32_t timeLowPart(TimeValue t) { return static_cast<uint32_t>(t); }
inline uint32_t timeHighPart(TimeValue t) { return static_cast<uint32_t>(t >> 32); }
inline TimeValue makeTime(uint32_t low, uint32_t high) {
    return (static_cast<TimeValue>(high) << 32) | low;
}
