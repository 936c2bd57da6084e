// Linked into Tockwise.exe only: the Windows tests link a recorder in its
// place (under Wine as root this call would reach the host's clock).
#include <windows.h>

#include "platform/system_clock.h"
#include "platform/win32/system_time.h"

bool platformSetLocalTime(const CivilTime& local) {
    SYSTEMTIME s = toSystemTime(local);
    return SetLocalTime(&s) != 0;
}
