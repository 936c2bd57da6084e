#pragma once
// Clock, ticks and sleeping. Windows: GetLocalTime, GetTickCount, Sleep.
#include <cstdint>

#include "util/time_value.h"

CivilTime platformLocalTime();
uint32_t platformTickCount();
void platformSleep(uint32_t milliseconds);
