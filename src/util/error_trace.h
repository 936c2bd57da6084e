#pragma once
// Failure codes appended as decimal digits, no separators, at most 599 codes.
// 0 no free slot; 1 no alarm at the position / none selected; 2 a "Delete
// After" follow-up skipped because the database stayed busy.
#include <cstddef>

extern char errorTrace[600];
void recordError(int code);
void clearErrorTrace();
// A copy taken under the trace's lock, so a code appended meanwhile on
// another thread is either wholly in it or not at all.
void copyErrorTrace(char* out, size_t size);
