#pragma once
// The test double of platform/calendar_text.h: a fixed zone east of UTC and
// Latin-1 as the code page.
#include <cstdint>

// Minutes east of UTC (the local clock is the fake clock); 60 unless set.
extern int32_t fakeUtcOffsetMinutes;
