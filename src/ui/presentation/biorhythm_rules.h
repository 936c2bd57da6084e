#pragma once
// The "Bio Rhythms" reading of the preview view: the age in days and a phrase
// for the physical, emotional and intellectual cycles and their average.
#include <cstddef>
#include <cstdint>

#include "util/time_value.h"

constexpr size_t kPreviewLineCount = 5;
constexpr size_t kPreviewLineSize = 200;

// p = ((n mod length) x 100) / length in unsigned arithmetic; out gets the
// phrase for p. Returns p.
uint32_t cyclePhase(uint32_t length, uint32_t n, char* out, size_t size);

// The day count of a span of 100-ns units as the reading counts days: the
// span shifted right by 23 bits, kept to 32 bits, divided by 102,997. That
// divisor makes one counted day a little longer than a real one.
uint32_t biorhythmDayCount(TimeValue span);

// Writes the five lines for the given birth date at the time now. A birth
// date after now writes only line 0 and leaves lines 1 to 4 as they were.
void biorhythmLines(TimeValue birthDate, TimeValue now, char (*lines)[kPreviewLineSize]);
