#include "platform/clock.h"

#include <windows.h>

#include <cstddef>

// CivilTime is passed to and from the system as a SYSTEMTIME.
static_assert(sizeof(CivilTime) == sizeof(SYSTEMTIME));
static_assert(offsetof(CivilTime, year) == offsetof(SYSTEMTIME, wYear));
static_assert(offsetof(CivilTime, month) == offsetof(SYSTEMTIME, wMonth));
static_assert(offsetof(CivilTime, dayOfWeek) == offsetof(SYSTEMTIME, wDayOfWeek));
static_assert(offsetof(CivilTime, day) == offsetof(SYSTEMTIME, wDay));
static_assert(offsetof(CivilTime, hour) == offsetof(SYSTEMTIME, wHour));
static_assert(offsetof(CivilTime, minute) == offsetof(SYSTEMTIME, wMinute));
static_assert(offsetof(CivilTime, second) == offsetof(SYSTEMTIME, wSecond));
static_assert(offsetof(CivilTime, milliseconds) == offsetof(SYSTEMTIME, wMilliseconds));

CivilTime platformLocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    CivilTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.dayOfWeek = now.wDayOfWeek;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    t.milliseconds = now.wMilliseconds;
    return t;
}

uint32_t platformTickCount() { return GetTickCount(); }

void platformSleep(uint32_t milliseconds) { Sleep(milliseconds); }
