/*
 * Local time, the millisecond tick count and sleeping, each passed straight to one Windows call.
 */
#include "platform/clock.h"

#include <windows.h>

#include "platform/win32/system_time.h"

CivilTime platformLocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return toCivilTime(now);
}

// The 32-bit count wraps to zero after about 49.7 days, so compare ticks by unsigned subtraction.
uint32_t platformTickCount() { return GetTickCount(); }

void platformSleep(uint32_t milliseconds) { Sleep(milliseconds); }
