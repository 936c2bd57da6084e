#pragma once
// Locale formatting and collation of the user's default locale.
// Windows: GetTimeFormatA, GetDateFormatA, CompareStringA, LCMapStringA.
#include <cstddef>
#include <string>

#include "util/time_value.h"

// Picture as GetTimeFormatA takes it, e.g. "HH' 'mm' 'ss". Returns the length
// written (0 on failure; out is then "").
size_t platformFormatTime(const CivilTime& time, const char* picture, char* out, size_t size);
// The user's own time format (GetTimeFormatA, no picture, no flags).
size_t platformFormatUserTime(const CivilTime& time, char* out, size_t size);
// The short date format (GetDateFormatA, no picture, no flags).
size_t platformFormatShortDate(const CivilTime& date, char* out, size_t size);
// The long date format (DATE_LONGDATE).
size_t platformFormatLongDate(const CivilTime& date, char* out, size_t size);
// <0, 0, >0 like CompareStringA with LOCALE_USER_DEFAULT and no flags.
int platformCompareText(const char* a, const char* b);
// The text's sort key: two keys compared byte by byte (as std::string
// compares) give the order platformCompareText gives their texts. A sort
// makes one key per record instead of collating in every comparison.
// Windows: LCMapStringA with LCMAP_SORTKEY, LOCALE_USER_DEFAULT, no flags.
std::string platformSortKey(const char* text);
// The same key appended to keys. Safe on several threads at once (each with
// its own keys), and it allocates nothing but the growth of keys: a sort
// makes its keys on several threads, which a heap shared by them would make
// wait for each other.
void platformAppendSortKey(const char* text, std::string& keys);
