// civilToTime / timeToCivil against the system's own conversions.
#include "util/time_value.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <random>

#include "platform/win32/system_time.h"

namespace {

// Compares civilToTime and timeToCivil with SystemTimeToFileTime and FileTimeToSystemTime. Two
// helpers, one for each direction, require that both sides accept or refuse the same input and,
// where they accept it, give the same result. Tables feed them the limits of each field and of the
// value range, then a seeded generator adds thousands of mixed values. On Wine, inputs known to be
// treated differently there are checked for refusal alone.
SYSTEMTIME makeSystemTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0,
                          int dow = 0) {
    SYSTEMTIME t;
    // All eight fields are assigned, so the structure needs no initialiser. The casts keep 65535
    // intact, the largest value a field can hold.
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDayOfWeek = static_cast<WORD>(dow);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

// Wine's ntdll exports this function and Windows' own does not.
bool runningOnWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Wine 8's SystemTimeToFileTime accepts 29 February of every year and years
// after 30827, which Windows refuses; there our conversion follows Windows.
bool wineAcceptsWhatWindowsRefuses(const SYSTEMTIME& s) {
    // 29 February 2023 gives true, 29 February 2024 false. 30 February is not covered here and
    // still goes to the system for comparison.
    return (s.wMonth == 2 && s.wDay == 29 && !isLeap(s.wYear)) || s.wYear > 30827;
}

::testing::AssertionResult sameAsSystemToFile(const SYSTEMTIME& s) {
    static const bool onWine = runningOnWine();
    if (onWine && wineAcceptsWhatWindowsRefuses(s)) {
        TimeValue ours = 0;
        // The system's answer is of no use for these inputs, so a refusal is the only right
        // result.
        if (!civilToTime(toCivilTime(s), &ours)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << s.wYear << "-" << s.wMonth << "-" << s.wDay << ": accepted, Windows refuses it";
    }
    // The filler makes a call that reports success without writing its result show up as a
    // difference.
    FILETIME ft{0x11111111, 0x22222222};
    bool systemOk = SystemTimeToFileTime(&s, &ft) != FALSE;
    TimeValue ours = 0;
    bool ourOk = civilToTime(toCivilTime(s), &ours);
    TimeValue theirs = makeTime(ft.dwLowDateTime, ft.dwHighDateTime);
    // The values count only when both sides accept; after a refusal the outputs are not compared.
    if (systemOk == ourOk && (!ourOk || ours == theirs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << s.wYear << "-" << s.wMonth << "-" << s.wDay << " " << s.wHour << ":" << s.wMinute
           << ":" << s.wSecond << "." << s.wMilliseconds << " (dow " << s.wDayOfWeek << "): system "
           << systemOk << " " << theirs << ", ours " << ourOk << " " << ours;
}

::testing::AssertionResult sameAsFileToSystem(TimeValue value) {
    FILETIME ft{timeLowPart(value), timeHighPart(value)};
    SYSTEMTIME s;
    // Cleared so that the failure message prints defined fields even when the system refuses the
    // value.
    std::memset(&s, 0, sizeof s);
    bool systemOk = FileTimeToSystemTime(&ft, &s) != FALSE;
    CivilTime c{};
    bool ourOk = timeToCivil(value, &c);
    // Compares the raw bytes, so CivilTime must keep the field order and widths of SYSTEMTIME. The
    // day of the week is checked here too, though it is ignored in the other direction.
    if (systemOk == ourOk && (!ourOk || std::memcmp(&c, &s, sizeof c) == 0)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << std::hex << value << std::dec << ": system " << systemOk << " " << s.wYear << "-"
           << s.wMonth << "-" << s.wDay << " dow " << s.wDayOfWeek << ", ours " << ourOk << " "
           << c.year << "-" << c.month << "-" << c.day << " dow " << c.dayOfWeek;
}

}  // namespace

TEST(WinTimeValue, TableAgreesWithSystemTimeToFileTime) {
    // Most limits come in pairs, the last accepted value beside the first refused one: 30 and 31
    // April, hour 23 and 24, 999 and 1000 milliseconds. The first row, 1 January 1601, is where
    // FILETIME counts from, and the second lies one millisecond before it.
    const SYSTEMTIME cases[] = {
        makeSystemTime(1601, 1, 1),
        makeSystemTime(1600, 12, 31, 23, 59, 59, 999),
        makeSystemTime(30827, 12, 31, 23, 59, 59, 999),
        makeSystemTime(30828, 1, 1),
        makeSystemTime(30828, 9, 14, 2, 48, 5, 477),
        makeSystemTime(2024, 4, 30),
        makeSystemTime(2024, 4, 31),
        makeSystemTime(2024, 6, 31),
        makeSystemTime(1900, 2, 28),
        makeSystemTime(1900, 2, 29),
        makeSystemTime(2000, 2, 29),
        makeSystemTime(2023, 2, 29),
        makeSystemTime(2024, 2, 29),
        makeSystemTime(2024, 2, 30),
        makeSystemTime(2024, 0, 1),
        makeSystemTime(2024, 13, 1),
        makeSystemTime(2024, 1, 0),
        makeSystemTime(2024, 1, 31),
        makeSystemTime(2024, 1, 32),
        makeSystemTime(2024, 1, 1, 23, 59, 59, 999),
        makeSystemTime(2024, 1, 1, 24),
        makeSystemTime(2024, 1, 1, 0, 60),
        makeSystemTime(2024, 1, 1, 0, 0, 60),
        makeSystemTime(2024, 1, 1, 0, 0, 0, 1000),
        makeSystemTime(2024, 3, 15, 8, 0, 0, 0, 0),    // day of week ignored on input:
        makeSystemTime(2024, 3, 15, 8, 0, 0, 0, 6),    // wrong, valid-looking
        makeSystemTime(2024, 3, 15, 8, 0, 0, 0, 7),    // out of range
        makeSystemTime(2024, 3, 15, 8, 0, 0, 0, 999),  // far out of range
        makeSystemTime(0, 0, 0),
        makeSystemTime(65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535),
    };
    for (const SYSTEMTIME& s : cases) EXPECT_TRUE(sameAsSystemToFile(s));
}

TEST(WinTimeValue, TableAgreesWithFileTimeToSystemTime) {
    // The unit is 100 ns, so 9,999 is still millisecond 0 and 10,000 is the first whole one. From
    // 0x8000000000000000 on the system refuses the value.
    const TimeValue cases[] = {
        0,
        1,
        9'999,
        10'000,
        kTimeDay - 1,
        kTimeDay,
        116444736000000000ULL,
        0x7FFF35F4F06C58F0ULL,
        0x7FFF35F4F06C58F0ULL + 10'000,
        0x7FFFFFFFFFFFFFFFULL,
        0x8000000000000000ULL,
        0xFFFFFFFFFFFFFFFFULL,
    };
    for (TimeValue v : cases) EXPECT_TRUE(sameAsFileToSystem(v));
}

TEST(WinTimeValue, RandomValuesAgreeBothWays) {
    // The fixed seed yields the same sequence of numbers in each run, so a failure can be
    // repeated.
    std::mt19937_64 random(86400);
    // Both ends are included: pick(0, 13) takes the remainder by 14 and so also gives the invalid
    // months 0 and 13.
    auto pick = [&](int low, int high) {
        return static_cast<int>(low + random() % static_cast<uint64_t>(high - low + 1));
    };
    // Shared by both loops: after ten failures the rest is skipped, to keep the output readable.
    int failures = 0;
    for (int i = 0; i < 5000 && failures < 10; ++i) {
        // Mostly plausible fields with a share of each kind of invalid one.
        SYSTEMTIME s = makeSystemTime(i % 10 == 0 ? pick(1500, 31000) : pick(1601, 2200),
                                      pick(0, 13), pick(0, 32), pick(0, 24), pick(0, 60),
                                      pick(0, 60), pick(0, 1000), pick(0, 65535));
        if (!sameAsSystemToFile(s)) {
            // The comparison is run again only to get its message.
            ADD_FAILURE() << sameAsSystemToFile(s).message();
            ++failures;
        }
    }
    for (int i = 0; i < 5000 && failures < 10; ++i) {
        TimeValue v = random();
        // Even rounds clear the top bit, which keeps the value below the system's limit. Rounds
        // with remainder 3 by 4 keep all 64 bits, so they also reach values that must be refused.
        if (i % 2 == 0) v &= 0x7FFFFFFFFFFFFFFFULL;
        if (i % 4 == 1) v %= 200 * 365 * kTimeDay;  // dense in the years alarms use
        // The comparison counts as 1 or 0, so only the rounds reduced in the line above are moved
        // up by this base; the others stay as they are.
        v += 116444736000000000ULL * (i % 4 == 1);
        if (!sameAsFileToSystem(v)) {
            ADD_FAILURE() << sameAsFileToSystem(v).message();
            ++failures;
        }
    }
}
