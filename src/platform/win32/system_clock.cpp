#include "platform/system_clock.h"

#include <windows.h>

#include "platform/win32/system_time.h"

CivilTime platformUtcTime() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return toCivilTime(now);
}

bool platformUtcToLocal(TimeValue utc, CivilTime* local) {
    // By the zone's rules for that moment, not the bias in force now
    // (FileTimeToLocalFileTime), so a moment across a daylight-saving change
    // converts as the clock will read then.
    FILETIME universal;
    universal.dwLowDateTime = timeLowPart(utc);
    universal.dwHighDateTime = timeHighPart(utc);
    SYSTEMTIME u, s;
    if (!FileTimeToSystemTime(&universal, &u) || !SystemTimeToTzSpecificLocalTime(nullptr, &u, &s))
        return false;
    *local = toCivilTime(s);
    return true;
}
