#pragma once
// Clock, ticks and sleeping. Windows: GetLocalTime, GetTickCount, Sleep.
#include <cstdint>

#include "util/time_value.h"

CivilTime platformLocalTime();
uint32_t platformTickCount();
void platformSleep(uint32_t milliseconds);

// The local time now as a time value; 0 when the clock reads as no valid date.
inline TimeValue localNowValue() {
    TimeValue value = 0;
    return civilToTime(platformLocalTime(), &value) ? value : 0;
}
