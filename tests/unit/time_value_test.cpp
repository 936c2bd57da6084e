/*
 * Checks the conversions between calendar fields and TimeValue, which counts steps of 100
 * nanoseconds from the start of 1601, so one millisecond is 10'000. Fixed pairs run through
 * civilToTime and back through timeToCivil, then come inputs that must be refused with the output
 * left as it was. Year boundaries and a seeded random run check the two functions against each
 * other and against plain day arithmetic. The last test sets the fake platform's clock and expects
 * localNowValue to give the same conversion.
 */
#include "util/time_value.h"

#include <gtest/gtest.h>

#include <random>

#include "fake_platform.h"
#include "platform/clock.h"

namespace {

// dow is the last parameter but sits between month and day in CivilTime, so the initialisers must
// keep the order of the struct. The casts are needed because brace initialisation does not narrow
// int to uint16_t. dow stays 0 unless given, whatever the date.
CivilTime civil(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int dow = 0) {
    return CivilTime{static_cast<uint16_t>(y),   static_cast<uint16_t>(mo),
                     static_cast<uint16_t>(dow), static_cast<uint16_t>(d),
                     static_cast<uint16_t>(h),   static_cast<uint16_t>(mi),
                     static_cast<uint16_t>(s),   static_cast<uint16_t>(ms)};
}

bool sameFields(const CivilTime& a, const CivilTime& b) {
    return a.year == b.year && a.month == b.month && a.dayOfWeek == b.dayOfWeek && a.day == b.day &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
           a.milliseconds == b.milliseconds;
}

}  // namespace

TEST(CivilToTime, KnownValuesBothWays) {
    struct Case {
        CivilTime civil;  // with its true day of the week
        TimeValue value;
    } cases[] = {
        {civil(1601, 1, 1, 0, 0, 0, 0, 1), 0},
        {civil(1601, 1, 1, 0, 0, 0, 1, 1), 10'000},
        {civil(1601, 1, 2, 0, 0, 0, 0, 2), kTimeDay},
        {civil(1970, 1, 1, 0, 0, 0, 0, 4), 116444736000000000ULL},
        {civil(2000, 2, 29, 12, 30, 45, 123, 2), 125963010451230000ULL},
        {civil(9999, 12, 31, 23, 59, 59, 999, 5), 0x24C85A5ED1C018F0ULL},
        {civil(30827, 12, 31, 23, 59, 59, 999, 5), 0x7FFF35F4F06C58F0ULL},
    };
    for (const Case& c : cases) {
        // Starts at 1 so that the first case, whose value is 0, shows that the result was really
        // written.
        TimeValue v = 1;
        ASSERT_TRUE(civilToTime(c.civil, &v)) << c.civil.year;
        EXPECT_EQ(v, c.value) << c.civil.year;
        CivilTime back{};
        ASSERT_TRUE(timeToCivil(c.value, &back));
        EXPECT_TRUE(sameFields(back, c.civil)) << c.civil.year;
    }
}

TEST(CivilToTime, RefusesInvalidFields) {
    const CivilTime invalid[] = {
        civil(1600, 12, 31, 23, 59, 59, 999),
        civil(30828, 1, 1),
        civil(0, 1, 1),
        civil(2024, 0, 1),
        civil(2024, 13, 1),
        civil(2024, 1, 0),
        civil(2024, 1, 32),
        civil(2024, 4, 31),
        civil(2024, 6, 31),
        civil(2024, 9, 31),
        civil(2024, 11, 31),
        civil(2023, 2, 29),
        civil(1900, 2, 29),
        civil(2100, 2, 29),
        civil(2024, 2, 30),
        civil(2024, 1, 1, 24),
        civil(2024, 1, 1, 0, 60),
        civil(2024, 1, 1, 0, 0, 60),
        civil(2024, 1, 1, 0, 0, 0, 1000),
        civil(65535, 65535, 65535, 65535, 65535, 65535, 65535),
    };
    for (const CivilTime& c : invalid) {
        TimeValue v = 12345;
        EXPECT_FALSE(civilToTime(c, &v))
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
            << c.second << "." << c.milliseconds;
        EXPECT_EQ(v, 12345u);  // untouched on failure
    }
    // 2000 is a leap year because 400 divides it, while 1900 and 2100 above are refused.
    const CivilTime leapDays[] = {civil(2000, 2, 29), civil(2024, 2, 29), civil(1604, 2, 29),
                                  civil(30824, 2, 29)};
    for (const CivilTime& c : leapDays) {
        TimeValue v;
        EXPECT_TRUE(civilToTime(c, &v)) << c.year;
    }
}

TEST(CivilToTime, IgnoresDayOfWeekOnInput) {
    TimeValue reference, other;
    ASSERT_TRUE(civilToTime(civil(2024, 3, 15, 8, 0, 0, 0, 5), &reference));
    for (int dow : {0, 3, 6, 7, 200, 65535}) {
        ASSERT_TRUE(civilToTime(civil(2024, 3, 15, 8, 0, 0, 0, dow), &other)) << dow;
        EXPECT_EQ(other, reference);
    }
}

TEST(TimeToCivil, RefusesTopBitAndKeepsTheLastValue) {
    // Year 1 lies before the 1601 start, so no conversion could produce these fields by chance.
    CivilTime out = civil(1, 2, 3);
    EXPECT_FALSE(timeToCivil(0x8000000000000000ULL, &out));
    EXPECT_FALSE(timeToCivil(~0ULL, &out));
    EXPECT_TRUE(sameFields(out, civil(1, 2, 3)));
    ASSERT_TRUE(timeToCivil(0x7FFFFFFFFFFFFFFFULL, &out));
    // 30828 exists as output even though civilToTime refuses it as input.
    EXPECT_TRUE(sameFields(out, civil(30828, 9, 14, 2, 48, 5, 477, 4)));
}

TEST(TimeToCivil, DayBoundariesAroundLeapDaysAndCenturies) {
    // The last day of each year and the first of the next, across leap rules.
    for (int year : {1601, 1699, 1700, 1799, 1899, 1900, 1999, 2000, 2023, 2024, 2100, 2400}) {
        CivilTime last{}, first{};
        TimeValue lastValue, firstValue;
        ASSERT_TRUE(civilToTime(civil(year, 12, 31, 23, 59, 59, 999), &lastValue));
        ASSERT_TRUE(civilToTime(civil(year + 1, 1, 1), &firstValue));
        // The two moments are one millisecond apart, the smallest step CivilTime can hold.
        EXPECT_EQ(firstValue - lastValue, 10'000u) << year;
        ASSERT_TRUE(timeToCivil(lastValue, &last));
        ASSERT_TRUE(timeToCivil(firstValue, &first));
        EXPECT_EQ(last.year, year);
        EXPECT_EQ(last.month, 12);
        EXPECT_EQ(last.day, 31);
        EXPECT_EQ(first.year, year + 1);
        EXPECT_EQ(first.month, 1);
        EXPECT_EQ(first.day, 1);
        // Days run from 0 to 6, so the modulo covers a year that ends on day 6, followed by day 0.
        EXPECT_EQ((last.dayOfWeek + 1) % 7, first.dayOfWeek);
    }
}

TEST(TimeValue, RandomRoundTripsAgreeWithDayArithmetic) {
    std::mt19937_64 random(20240229);
    for (int i = 0; i < 20000; ++i) {
        // Clears the top bit, since timeToCivil refuses values that have it set.
        TimeValue value = random() & 0x7FFFFFFFFFFFFFFFULL;
        value -= value % 10'000;  // whole milliseconds survive the round trip
        CivilTime c{};
        ASSERT_TRUE(timeToCivil(value, &c));
        // Day 0, 1 January 1601, was a Monday (1), hence the + 1. For 1970 it is 134774 days, and
        // 134775 % 7 = 4, a Thursday.
        EXPECT_EQ(c.dayOfWeek, (value / kTimeDay + 1) % 7);
        TimeValue back = 0;
        // The largest values fall in 30828, where there is no way back through civilToTime.
        if (c.year <= 30827) {
            ASSERT_TRUE(civilToTime(c, &back));
            EXPECT_EQ(back, value);
        }
    }
}

TEST(LocalNowValue, ReadsThePlatformClock) {
    resetFakePlatform();
    fake.now = civil(2024, 2, 29, 23, 59, 59, 500);
    TimeValue expected;
    ASSERT_TRUE(civilToTime(fake.now, &expected));
    EXPECT_EQ(localNowValue(), expected);
    resetFakePlatform();
}
