/*
 * Checks the biorhythm preview from its parts up to its text: the percentage and phrase of one
 * cycle, the count of days lived, then the finished lines for a birth time and a present time. The
 * tests pass both times in, so no result depends on the day they run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/presentation/biorhythm_rules.h"

namespace {

// A date that does not convert marks the test as failed but lets it run on: ASSERT_TRUE cannot
// stand in a function that returns a value.
TimeValue at(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 0) {
    CivilTime c{year, month, 0, day, hour, 0, 0, 0};
    TimeValue v = 0;
    EXPECT_TRUE(civilToTime(c, &v));
    return v;
}

// The buffers start zeroed, so a line that was never written reads as empty.
struct Lines {
    char text[kPreviewLineCount][kPreviewLineSize] = {};
    std::string operator[](size_t i) const { return text[i]; }
};

}  // namespace

// 97 to 99 give the same phrase as 0 and 1, so nothing jumps where the cycle starts over.
TEST(CyclePhase, PhraseBandsIncludingTheTopThatRisesAgain) {
    struct Case {
        uint32_t p;
        const char* phrase;
    } cases[] = {
        {0, "Critical, Rising"},    {1, "Critical, Rising"},   {2, "OK, Rising"},
        {6, "OK, Rising"},          {7, "Good Rising"},        {21, "Excellent, Peaking"},
        {22, "Excellent, Falling"}, {47, "Critical, Falling"}, {71, "Horrible, Bottoming"},
        {72, "Horrible, Rising"},   {96, "Almost OK, Rising"}, {97, "Critical, Rising"},
        {98, "Critical, Rising"},   {99, "Critical, Rising"},
    };
    for (const Case& c : cases) {
        char phrase[32];
        // A cycle of 100 days makes p the day number itself.
        EXPECT_EQ(cyclePhase(100, c.p, phrase, sizeof phrase), c.p);
        EXPECT_STREQ(phrase, c.phrase) << "p = " << c.p;
    }
    char phrase[32];
    EXPECT_EQ(cyclePhase(23, 10000, phrase, sizeof phrase), 78u);  // 10000 mod 23 = 18
    EXPECT_EQ(cyclePhase(33, 32, phrase, sizeof phrase), 96u);     // truncated, not rounded
}

TEST(Biorhythm, DayCountRunsSlowerThanTheClock) {
    TimeValue born = at(1961, 9, 3);
    // A counted day is 864,001,458,176 units: after 10,000 real days the count
    // still says 9,999, and half an hour later it has caught up.
    EXPECT_EQ(biorhythmDayCount(10000 * kTimeDay), 9999u);
    // The lag is 10,000 x 1,458,176 units, about 24 minutes, so half an hour makes it up.
    EXPECT_EQ(biorhythmDayCount(10000 * kTimeDay + kTimeHour / 2), 10000u);
    EXPECT_EQ(biorhythmDayCount(at(1961, 9, 4, 1) - born), 1u);
    EXPECT_EQ(biorhythmDayCount(0), 0u);
}

TEST(Biorhythm, TenThousandDays) {
    TimeValue born = at(1990, 1, 15, 12);
    Lines lines;
    // The extra hour outlasts the lag of the counted day; without it the first line would say
    // 9999.
    biorhythmLines(born, born + 10000 * kTimeDay + kTimeHour, lines.text);
    EXPECT_EQ(lines[0], "Life in days: 10000");
    EXPECT_EQ(lines[1], "Physical: V Bad, Rising");
    EXPECT_EQ(lines[2], "Emotional: V Good Rising");
    EXPECT_EQ(lines[3], "Intellectual: OK, Rising");
    EXPECT_EQ(lines[4], "Health: V Good, Falling");  // (78 + 14 + 3) x 100 / 300 = 31
}

TEST(Biorhythm, BornTodayIsCriticalEverywhereAndABirthday) {
    TimeValue born = at(2026, 12, 20, 8);
    Lines lines;
    biorhythmLines(born, born + 2 * kTimeHour, lines.text);
    EXPECT_EQ(lines[0], "Life in days: 0 Happy Birthday!");
    EXPECT_EQ(lines[1], "Physical: Critical, Rising");
    EXPECT_EQ(lines[2], "Emotional: Critical, Rising");
    EXPECT_EQ(lines[3], "Intellectual: Critical, Rising");
    EXPECT_EQ(lines[4], "Health: Critical, Rising");
}

TEST(Biorhythm, BirthdayGreetingOnEveryAnniversaryOnly) {
    TimeValue born = at(1961, 9, 3, 5);
    Lines lines;
    biorhythmLines(born, at(2026, 9, 3, 23), lines.text);
    EXPECT_NE(lines[0].find(" Happy Birthday!"), std::string::npos) << lines[0];
    // Only one hour after the time above, but past midnight: the calendar date decides, not the
    // hours since the anniversary.
    biorhythmLines(born, at(2026, 9, 4, 0), lines.text);
    EXPECT_EQ(lines[0].find("Happy Birthday"), std::string::npos) << lines[0];
}

TEST(Biorhythm, FutureBirthDateWritesOnlyTheFirstLine) {
    TimeValue now = at(2026, 12, 20, 9);
    Lines lines;
    // A marker is needed here, as an untouched line and one written empty would otherwise look
    // alike.
    std::strcpy(lines.text[1], "kept");
    biorhythmLines(now + kTimeDay, now, lines.text);
    EXPECT_EQ(lines[0], "Tockwise doesn't support Time Travellers, future boy!");
    EXPECT_EQ(lines[1], "kept");
}
