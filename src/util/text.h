#pragma once
// Text and number helpers for zero-terminated single-byte strings in fixed
// buffers. Every helper that writes takes the destination's size and never
// writes past it (the result is cut and still terminated).
#include <cstddef>
#include <cstdint>
#include <string_view>

// Every path variable and path buffer, with its terminator (a field of the
// stored settings record too).
constexpr size_t kPathSize = 600;

uint32_t parseDecimal(const char* text);
// The count decimal digits at `at` as one number (at most four digits' worth
// fits); false when the text is shorter or any of them is not a digit.
bool readDigits(std::string_view text, size_t at, size_t count, uint16_t* value);
// Signed decimal, at most 11 characters; returns the length written.
size_t formatDecimal(int32_t value, char* buffer, size_t size);
void appendText(char* dest, size_t destSize, const char* src);
void copyText(const char* src, char* dest, size_t destSize);
size_t textLength(const char* text);
void lowerCase(char* text);
// Exactly count bytes from src + start (0-based) then a terminator, cut to the
// destination; bytes past src's terminator are not read.
void copyPart(const char* src, char* dest, size_t destSize, size_t start, size_t count);
void rightPart(const char* src, char* dest, size_t destSize, size_t n);
void reverseText(const char* src, char* dest, size_t destSize);
// 1-based position of pattern in text at or after start; 0 when absent; -1 when
// pattern is not shorter than text; -2 when start is below 1 or past the last
// possible position.
int findText(int start, const char* text, const char* pattern);
// a + b + c into dest. When the whole text does not fit, dest is left as it
// was and false is returned: a cut file name must never stand in for the real
// one. dest may be one of the sources.
bool joinText(char* dest, size_t destSize, const char* a, const char* b, const char* c = "");
// prefix + path + suffix into dest, for a message: a path too long for it
// loses its middle, so the file name and what follows it stay readable.
void joinCutPath(char* dest, size_t destSize, const char* prefix, const char* path,
                 const char* suffix);
// Cuts path in place right after its last backslash.
void directoryOf(char* path);

template <size_t N>
inline void copyText(const char* src, char (&dest)[N]) {
    copyText(src, dest, N);
}
template <size_t N>
inline void appendText(char (&dest)[N], const char* src) {
    appendText(dest, N, src);
}
