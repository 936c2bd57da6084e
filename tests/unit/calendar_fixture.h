#pragma once
// What the calendar tests share: times by their calendar fields, and the
// conversions of a zone one hour east of UTC with Latin-1 as the code page
// (the fake's), with "now" on 21 December 2026 at 09:00.
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "schedule/icalendar.h"

namespace calendar_test {

inline TimeValue at(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0,
                    uint16_t s = 0) {
    TimeValue v = 0;
    EXPECT_TRUE(civilToTime(CivilTime{y, mo, 0, d, h, mi, s, 0}, &v));
    return v;
}

inline CalendarContext context() {
    CalendarContext c;
    c.localNow = at(2026, 12, 21, 9, 0);
    c.utcNow = at(2026, 12, 21, 8, 0);
    c.localFromUtc = [](TimeValue utc, TimeValue* local) {
        *local = utc + kTimeHour;
        return true;
    };
    c.toUtf8 = platformToUtf8;
    c.fromUtf8 = platformFromUtf8;
    return c;
}

}  // namespace calendar_test
