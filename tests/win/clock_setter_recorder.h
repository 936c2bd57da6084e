#pragma once
// The Windows tests link this in place of the real clock setter: every local
// time the program asks for is recorded, and the machine's clock is untouched.
#include <vector>

#include "util/time_value.h"

std::vector<CivilTime> recordedClockSets();
void clearRecordedClockSets();
