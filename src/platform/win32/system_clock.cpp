#include "platform/system_clock.h"

#include <windows.h>

#include "platform/win32/system_time.h"

CivilTime platformUtcTime() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return toCivilTime(now);
}

bool platformUtcToLocal(TimeValue utc, CivilTime* local) {
    FILETIME universal;
    universal.dwLowDateTime = timeLowPart(utc);
    universal.dwHighDateTime = timeHighPart(utc);
    FILETIME localTime;
    SYSTEMTIME s;
    if (!FileTimeToLocalFileTime(&universal, &localTime) || !FileTimeToSystemTime(&localTime, &s))
        return false;
    *local = toCivilTime(s);
    return true;
}
