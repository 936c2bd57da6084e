/*
 * Cuts, joins and searches zero-terminated byte strings held in fixed buffers, and converts
 * numbers to and from decimal text. The copying helpers are layered: appending finds the end and
 * then copies, and taking the right part works out a start and then copies from there. Text that
 * does not fit is cut, except in the three-way join, which refuses instead, and the path join,
 * which drops the middle.
 */
#include "util/text.h"

#include <cstring>
#include <string>

uint32_t parseDecimal(const char* text) {
    // No sign and no digit check: every byte counts, so stray characters give
    // a deterministic (if meaningless) number instead of an error.
    uint32_t value = 0;
    // Empty text gives 0, and a value past 32 bits wraps. A character below '0' wraps as a byte:
    // "-1" gives 253 * 10 + 1 = 2531.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        value = value * 10u + static_cast<uint8_t>(*p - 48);
    }
    return value;
}

size_t formatDecimal(int32_t value, char* buffer, size_t size) {
    if (size == 0) return 0;
    char digits[12];
    size_t n = 0;
    // Work on the unsigned magnitude so INT32_MIN has no overflow.
    uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Digits come out lowest first and are copied backwards below; testing at the end lets 0 still
    // yield one digit. In a 3-byte buffer -120 is cut to "-1".
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    size_t written = 0;
    while (n > 0 && written + 1 < size) buffer[written++] = digits[--n];
    buffer[written] = 0;
    return written;
}

void copyText(const char* src, char* dest, size_t destSize) {
    if (destSize == 0) return;
    size_t n = 0;
    // At most destSize bytes of src are read, so a full field without a terminator can be copied
    // when destSize is no larger than the field.
    while (src[n] && n + 1 < destSize) {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = 0;
}

void appendText(char* dest, size_t destSize, const char* src) {
    if (destSize == 0) return;
    size_t used = 0;
    while (used < destSize && dest[used]) ++used;
    if (used == destSize) {  // not terminated within its buffer: terminate at the end
        dest[destSize - 1] = 0;
        return;
    }
    copyText(src, dest + used, destSize - used);
}

bool joinText(char* dest, size_t destSize, const char* a, const char* b, const char* c) {
    size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
    // An equal length is refused too, since the terminator needs a byte of its own.
    if (la + lb + lc >= destSize) return false;
    // Joined aside first: dest may be one of the sources.
    std::string joined;
    joined.reserve(la + lb + lc);
    joined.append(a, la).append(b, lb).append(c, lc);
    std::memcpy(dest, joined.c_str(), joined.size() + 1);
    return true;
}

size_t textLength(const char* text) { return std::strlen(text); }

void lowerCase(char* text) {
    for (char* p = text; *p; ++p) {
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
}

void copyPart(const char* src, char* dest, size_t destSize, size_t start, size_t count) {
    if (destSize == 0) return;
    size_t length = std::strlen(src);
    size_t n = 0;
    // A start at or past the end leaves n at 0, so dest becomes empty. memmove allows dest to
    // overlap src, as when a text is cut to its own tail.
    if (start < length) {
        size_t available = length - start;
        n = count < available ? count : available;
        if (n > destSize - 1) n = destSize - 1;
        std::memmove(dest, src + start, n);
    }
    dest[n] = 0;
}

void rightPart(const char* src, char* dest, size_t destSize, size_t n) {
    size_t length = std::strlen(src);
    if (n > length) n = length;
    copyPart(src, dest, destSize, length - n, n);
}

void reverseText(const char* src, char* dest, size_t destSize) {
    if (destSize == 0) return;
    size_t length = std::strlen(src);
    size_t n = length < destSize - 1 ? length : destSize - 1;
    if (src == dest) {  // in place: swap the ends of the (possibly cut) text
        dest[n] = 0;
        for (size_t i = 0; i < n / 2; ++i) {
            char c = dest[i];
            dest[i] = dest[n - 1 - i];
            dest[n - 1 - i] = c;
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) dest[i] = src[length - 1 - i];
    dest[n] = 0;
}

int findText(int start, const char* text, const char* pattern) {
    size_t textLen = std::strlen(text);
    size_t patternLen = std::strlen(pattern);
    if (patternLen >= textLen) return -1;
    size_t last = textLen - patternLen + 1;  // last 1-based position a match can start at
    if (start < 1 || static_cast<size_t>(start) > last) return -2;
    for (size_t pos = static_cast<size_t>(start); pos <= last; ++pos) {
        if (std::memcmp(text + pos - 1, pattern, patternLen) == 0) return static_cast<int>(pos);
    }
    return 0;
}

void joinCutPath(char* dest, size_t destSize, const char* prefix, const char* path,
                 const char* suffix) {
    const size_t fixed = std::strlen(prefix) + std::strlen(suffix);
    const size_t length = std::strlen(path);
    copyText(prefix, dest, destSize);
    // Three outcomes: the whole path, a path with dots for its middle, or, when fewer than two
    // characters of it would remain, no path at all.
    if (fixed + length < destSize) {
        appendText(dest, destSize, path);
    } else if (fixed + 3 + 2 < destSize) {
        // The 3 is the dots. With destSize 20 and 6 fixed characters room is 10, split 5 and 5; an
        // odd room gives its extra character to the tail. The path is longer than room here, so
        // head and tail cannot overlap.
        const size_t room = destSize - 1 - fixed - 3;  // characters of the path that fit
        const size_t tail = room / 2 + room % 2;
        const size_t head = room - tail;
        const size_t at = std::strlen(dest);
        std::memcpy(dest + at, path, head);
        std::memcpy(dest + at + head, "...", 3);
        std::memcpy(dest + at + head + 3, path + length - tail, tail);
        dest[at + head + 3 + tail] = '\0';
    }
    appendText(dest, destSize, suffix);
}

void directoryOf(char* path) {
    char* cut = std::strrchr(path, '\\');
    // The backslash stays, so a file name can be appended directly; a path without one is
    // unchanged.
    if (cut) cut[1] = 0;
}

bool readDigits(std::string_view text, size_t at, size_t count, uint16_t* value) {
    // Testing at first keeps the subtraction from wrapping, and at + count is never formed before
    // it is known to fit.
    if (at > text.size() || count > text.size() - at) return false;
    uint16_t v = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = static_cast<uint16_t>(v * 10 + (text[i] - '0'));
    }
    *value = v;
    return true;
}
