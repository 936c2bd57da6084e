/*
 * Converts between Win32's SYSTEMTIME and the program's CivilTime in both directions, without
 * checking that the values form a real date. The asserts stop the build if the two layouts ever
 * differ, since the copies would then put values into the wrong members.
 */
#pragma once
// CivilTime is SYSTEMTIME member for member, so the two convert by copying.
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "util/time_value.h"

static_assert(sizeof(CivilTime) == sizeof(SYSTEMTIME));
static_assert(offsetof(CivilTime, year) == offsetof(SYSTEMTIME, wYear));
static_assert(offsetof(CivilTime, month) == offsetof(SYSTEMTIME, wMonth));
static_assert(offsetof(CivilTime, dayOfWeek) == offsetof(SYSTEMTIME, wDayOfWeek));
static_assert(offsetof(CivilTime, day) == offsetof(SYSTEMTIME, wDay));
static_assert(offsetof(CivilTime, hour) == offsetof(SYSTEMTIME, wHour));
static_assert(offsetof(CivilTime, minute) == offsetof(SYSTEMTIME, wMinute));
static_assert(offsetof(CivilTime, second) == offsetof(SYSTEMTIME, wSecond));
static_assert(offsetof(CivilTime, milliseconds) == offsetof(SYSTEMTIME, wMilliseconds));

inline SYSTEMTIME toSystemTime(const CivilTime& civil) {
    SYSTEMTIME s;
    // Copied rather than read through a cast pointer, which the language's aliasing rules forbid
    // for unrelated types.
    std::memcpy(&s, &civil, sizeof s);
    return s;
}

inline CivilTime toCivilTime(const SYSTEMTIME& s) {
    CivilTime civil;
    std::memcpy(&civil, &s, sizeof civil);
    return civil;
}
