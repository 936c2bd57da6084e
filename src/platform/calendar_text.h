#pragma once
// What calendar files need of the system: UTF-8 to and from the program's
// code page, and UTC against the local time zone.
// Windows: MultiByteToWideChar / WideCharToMultiByte (CP_ACP),
// GetSystemTimeAsFileTime, SystemTimeToTzSpecificLocalTime.
#include <string>
#include <string_view>

#include "util/time_value.h"

// Characters the code page has no form for become '?'.
std::string platformToUtf8(std::string_view text);
std::string platformFromUtf8(std::string_view text);
// The time now in UTC, as a time value.
TimeValue platformUtcNow();
// A UTC time as local wall-clock time, daylight saving as it is on that day.
bool platformLocalFromUtc(TimeValue utc, TimeValue* local);
