#pragma once
// The computer's clock in UTC and its setting. Windows: GetSystemTime,
// SystemTimeToTzSpecificLocalTime, SetLocalTime. Setting needs the system-time
// privilege (enabled at start-up). Tests link a fake that only records what
// would have been set; nothing else may ever call the Windows setter.
#include "util/time_value.h"

// The UTC time now (GetSystemTime).
CivilTime platformUtcTime();
// A UTC time value as local calendar time by the time-zone rules in force at
// that moment (its daylight-saving bias, not today's).
bool platformUtcToLocal(TimeValue utc, CivilTime* local);
// Sets the local clock (SetLocalTime); false when refused.
bool platformSetLocalTime(const CivilTime& local);
