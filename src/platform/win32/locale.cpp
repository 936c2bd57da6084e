#include "platform/locale.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/system_time.h"

namespace {

// Formats into a buffer of the size the system asks for, then cuts the text
// to the caller's buffer, so a long locale format is shortened, not lost.
template <typename Format>
size_t formatCut(Format format, char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = 0;
    int needed = format(nullptr, 0);
    if (needed <= 0) return 0;
    std::string buffer(static_cast<size_t>(needed), '\0');
    int written = format(buffer.data(), needed);
    if (written <= 0) return 0;
    size_t length = static_cast<size_t>(written) - 1;  // the count includes the terminator
    if (length > size - 1) length = size - 1;
    buffer.copy(out, length);
    out[length] = 0;
    return length;
}

}  // namespace

size_t platformFormatTime(const CivilTime& time, const char* picture, char* out, size_t size) {
    SYSTEMTIME s = toSystemTime(time);
    return formatCut(
        [&](char* buffer, int length) {
            return GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &s, picture, buffer, length);
        },
        out, size);
}

size_t platformFormatUserTime(const CivilTime& time, char* out, size_t size) {
    SYSTEMTIME s = toSystemTime(time);
    return formatCut(
        [&](char* buffer, int length) {
            return GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &s, nullptr, buffer, length);
        },
        out, size);
}

size_t platformFormatShortDate(const CivilTime& date, char* out, size_t size) {
    SYSTEMTIME s = toSystemTime(date);
    return formatCut(
        [&](char* buffer, int length) {
            return GetDateFormatA(LOCALE_USER_DEFAULT, 0, &s, nullptr, buffer, length);
        },
        out, size);
}

size_t platformFormatLongDate(const CivilTime& date, char* out, size_t size) {
    SYSTEMTIME s = toSystemTime(date);
    return formatCut(
        [&](char* buffer, int length) {
            return GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &s, nullptr, buffer, length);
        },
        out, size);
}

int platformCompareText(const char* a, const char* b) {
    int result = CompareStringA(LOCALE_USER_DEFAULT, 0, a, -1, b, -1);
    if (result == 0) return lstrcmpA(a, b) < 0 ? -1 : (lstrcmpA(a, b) > 0 ? 1 : 0);
    return result - CSTR_EQUAL;  // CSTR_LESS_THAN 1, CSTR_EQUAL 2, CSTR_GREATER_THAN 3
}

void platformAppendSortKey(const char* text, std::string& keys) {
    // Most keys fit the stack buffer; a longer one asks for its size.
    char buffer[1024];
    int written = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, text, -1, buffer, sizeof buffer);
    if (written > 0) {
        keys.append(buffer, static_cast<size_t>(written));
        return;
    }
    const int needed = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, text, -1, nullptr, 0);
    if (needed > 0) {
        const size_t at = keys.size();
        keys.resize(at + static_cast<size_t>(needed));
        written =
            LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, text, -1, keys.data() + at, needed);
        keys.resize(at + static_cast<size_t>(std::max(written, 0)));
        if (written > 0) return;
    }
    // As platformCompareText falls back on lstrcmpA: the bytes themselves
    // still sort into one consistent order.
    keys += text;
}

std::string platformSortKey(const char* text) {
    std::string key;
    platformAppendSortKey(text, key);
    return key;
}
