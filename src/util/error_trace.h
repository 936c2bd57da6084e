#pragma once
// Failure codes appended as decimal digits, no separators, at most 599 codes.
// 0 no free slot; 1 no alarm at the position / none selected; 2 a "Delete
// After" follow-up skipped because the database stayed busy.
extern char errorTrace[600];
void recordError(int code);
void clearErrorTrace();
