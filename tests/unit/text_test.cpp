/*
 * Checks the text helpers group by group, from number conversion through copying, slicing and
 * searching to path handling, against exact expected results. Small destinations and marker bytes
 * make a cut, a missing terminator or a write past the given size show up as a wrong string or
 * byte. The tests share no state, so they can run in any order.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

// The results follow value * 10 + digit in 32 bits: "-1" gives 253 * 10 + 1 = 2531, and " 5" gives
// 240 * 10 + 5 = 2405.
TEST(ParseDecimal, DigitsSignsAndStrayBytes) {
    // Every byte b adds (b - 48) mod 256; there is no sign and no digit check.
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"7", 7},
        {"600", 600},
        {"007", 7},
        {"4294967295", 4294967295u},
        {"4294967296", 0},  // wraps modulo 2^32
        {"4294967306", 10},
        {"-1", 2531},  // '-' (45) counts as 253
        {"1a", 59},    // 'a' (97) counts as 49
        {" 5", 2405},  // ' ' (32) counts as 240
        {"\xFF", 207},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDecimal(c.text), c.value) << c.text;
}

TEST(FormatDecimal, SignedValuesAndCutting) {
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {1000, "1000"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        // The longest result, "-2147483648", has 11 characters and fills these 12 bytes exactly
        // with its terminator.
        char buffer[12];
        std::memset(buffer, 'x', sizeof buffer);
        size_t n = formatDecimal(c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(n, std::strlen(c.text));
    }
    char small[4] = {'x', 'x', 'x', 'x'};
    // Size 3 leaves two characters beside the terminator. The return value counts what was
    // written, 2, not the 6 characters of the whole number. small[3] lies past the stated size and
    // must keep its marker.
    EXPECT_EQ(formatDecimal(-12345, small, 3), 2u);  // cut, still terminated
    EXPECT_STREQ(small, "-1");
    EXPECT_EQ(small[3], 'x');
    EXPECT_EQ(formatDecimal(5, small, 0), 0u);
}

TEST(CopyAndAppend, StayInsideTheDestination) {
    char dest[8];
    std::memset(dest, 'x', sizeof dest);
    copyText("abc", dest, sizeof dest);
    EXPECT_STREQ(dest, "abc");
    appendText(dest, sizeof dest, "defgh");  // room for 4 more characters
    EXPECT_STREQ(dest, "abcdefg");
    appendText(dest, sizeof dest, "z");  // already full
    EXPECT_STREQ(dest, "abcdefg");

    char sized[6] = {'q', 'q', 'q', 'q', 'q', 'q'};
    // The stated size is one less than the array, so sized[5] serves as a guard byte.
    copyText("0123456789", sized, 5);
    EXPECT_STREQ(sized, "0123");
    EXPECT_EQ(sized[5], 'q');

    char templ[5];
    copyText("long text", templ);  // the array form takes the size itself
    EXPECT_STREQ(templ, "long");
    appendText(templ, "x");
    EXPECT_STREQ(templ, "long");

    char empty[4] = "";
    appendText(empty, sizeof empty, "");
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(textLength(""), 0u);
    EXPECT_EQ(textLength("abc"), 3u);
}

TEST(LowerCase, OnlyAsciiCapitals) {
    // '@' (64) and '[' (91) sit just outside 'A' to 'Z' (65 to 90), so a bound off by one would
    // turn them into '`' or '{'.
    char text[] = "AbZ@[`{9\xC4";
    lowerCase(text);
    EXPECT_STREQ(text, "abz@[`{9\xC4");
}

TEST(CopyPart, StartCountAndEnds) {
    // start counts from 0. A count that runs past the end is shortened to what is there, and a
    // start at or past the end gives an empty string.
    struct Case {
        const char* src;
        size_t start, count;
        const char* result;
    } cases[] = {
        {"abcdef", 0, 3, "abc"}, {"abcdef", 2, 2, "cd"}, {"abcdef", 4, 10, "ef"},
        {"abcdef", 6, 2, ""},    {"abcdef", 9, 2, ""},   {"abcdef", 1, 0, ""},
    };
    for (const Case& c : cases) {
        char dest[16];
        copyPart(c.src, dest, sizeof dest, c.start, c.count);
        EXPECT_STREQ(dest, c.result) << c.src << " " << c.start << " " << c.count;
    }
    char small[3];
    copyPart("abcdef", small, sizeof small, 1, 4);
    EXPECT_STREQ(small, "bc");
}

TEST(RightPartAndReverse, Basics) {
    char dest[8];
    rightPart("abcdef", dest, sizeof dest, 2);
    EXPECT_STREQ(dest, "ef");
    rightPart("abcdef", dest, sizeof dest, 10);
    EXPECT_STREQ(dest, "abcdef");
    rightPart("abcdef", dest, sizeof dest, 0);
    EXPECT_STREQ(dest, "");
    char small[3];
    // The last four characters, "cdef", are picked first and then cut to the two that fit, which
    // keeps their front.
    rightPart("abcdef", small, sizeof small, 4);
    EXPECT_STREQ(small, "cd");

    reverseText("abc", dest, sizeof dest);
    EXPECT_STREQ(dest, "cba");
    reverseText("", dest, sizeof dest);
    EXPECT_STREQ(dest, "");
    // The cut applies to the reversed text "fedcba", so "fe" remains, not the reversal of the
    // first two characters.
    reverseText("abcdef", small, sizeof small);
    EXPECT_STREQ(small, "fe");
    char same[] = "hello";
    // Source and destination are the same array, so no character may be overwritten before it has
    // been used.
    reverseText(same, same, sizeof same);
    EXPECT_STREQ(same, "olleh");
}

TEST(FindText, PositionsAndErrorCodes) {
    // Positions count from 1, and 0 means not found. -2 reports a start outside 1 to textLength -
    // patternLength + 1, here 6 - 2 + 1 = 5.
    struct Case {
        int start;
        const char* text;
        const char* pattern;
        int result;
    } cases[] = {
        {1, "abcabc", "bc", 2},  {2, "abcabc", "bc", 2},
        {3, "abcabc", "bc", 5},  {5, "abcabc", "bc", 5},  // the last possible position
        {6, "abcabc", "bc", -2},                          // past it
        {0, "abcabc", "bc", -2}, {-3, "abcabc", "bc", -2},
        {1, "abcabc", "xy", 0},  {4, "abcabc", "ab", 4},
        {1, "abc", "abc", -1},  // not shorter than the text
        {1, "ab", "abc", -1},    {1, "", "", -1},
        {0, "ab", "abc", -1},  // the length check comes first
        {1, "a.dat", ".", 2},    {1, "C:\\x\\y.dat", "\\", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findText(c.start, c.text, c.pattern), c.result)
            << c.start << " '" << c.text << "' '" << c.pattern << "'";
    }
}

TEST(DirectoryOf, CutsAfterLastBackslash) {
    struct Case {
        const char* path;
        const char* result;
    } cases[] = {
        {"C:\\Program Files\\Tockwise\\Tockwise.exe", "C:\\Program Files\\Tockwise\\"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:\\file", "C:\\"},
        {"noslash.exe", "noslash.exe"},
        {"", ""},
        {"a/b/c", "a/b/c"},
    };
    for (const Case& c : cases) {
        std::string buffer = c.path;
        // The path is cut in place, so it needs a writable copy. The string object keeps its old
        // size, which is why the check below compares only up to the terminator.
        directoryOf(buffer.data());
        EXPECT_STREQ(buffer.c_str(), c.result) << c.path;
    }
}

TEST(JoinText, WholeOrNothing) {
    char out[13] = "unchanged";
    EXPECT_TRUE(joinText(out, sizeof out, "C:\\", "a.dat"));
    EXPECT_STREQ(out, "C:\\a.dat");
    EXPECT_TRUE(joinText(out, sizeof out, "C:\\", "a.dat", " Bak"));  // 12 characters: fits
    EXPECT_STREQ(out, "C:\\a.dat Bak");
    // One more character would need a 14th byte: nothing is written.
    EXPECT_FALSE(joinText(out, sizeof out, "C:\\", "ab.dat", " Bak"));
    EXPECT_STREQ(out, "C:\\a.dat Bak");
    // The destination may be a source.
    char path[16] = "C:\\x";
    // Joining piece by piece would put the backslash over the terminator of path before the last
    // argument, path again, had been read.
    EXPECT_TRUE(joinText(path, sizeof path, path, "\\", path));
    EXPECT_STREQ(path, "C:\\x\\C:\\x");
}
