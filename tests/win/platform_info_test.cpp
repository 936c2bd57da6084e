// The Windows implementations of the clock, locale, paths and version seams.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "util/system_description.h"

// The date goes to a TimeValue and back, so the weekday compared at the end is worked out from the
// date, not carried over from the clock's answer.
TEST(WinPlatformClock, LocalTimeIsAValidCivilTimeWithItsWeekday) {
    CivilTime now = platformLocalTime();
    TimeValue value;
    ASSERT_TRUE(civilToTime(now, &value));
    CivilTime back{};
    ASSERT_TRUE(timeToCivil(value, &back));
    EXPECT_EQ(back.dayOfWeek, now.dayOfWeek);
    EXPECT_EQ(back.day, now.day);
}

TEST(WinPlatformPaths, ProgramPathNamesThisProgramAndIsNeverCut) {
    char path[600];
    ASSERT_TRUE(platformProgramPath(path, sizeof path));
    std::string text = path;
    ASSERT_GT(text.size(), 4u);
    EXPECT_EQ(_stricmp(text.substr(text.size() - 4).c_str(), ".exe"), 0) << text;
    DWORD attributes = GetFileAttributesA(path);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << text;
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    // The fill makes the empty text below proof that the failed call wrote a terminator at the
    // start and left no cut path.
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(platformProgramPath(small, sizeof small));
    EXPECT_STREQ(small, "");
    // The size counts the terminator: a path of 30 characters fails with 30 bytes and fits with
    // 31.
    char exact[600];
    EXPECT_FALSE(platformProgramPath(exact, text.size()));  // no room for the terminator
    EXPECT_TRUE(platformProgramPath(exact, text.size() + 1));
    EXPECT_EQ(std::string(exact), text);
}

TEST(WinPlatformPaths, AppDataFolderExistsWithoutTrailingBackslash) {
    char folder[600];
    ASSERT_TRUE(platformAppDataFolder(folder, sizeof folder));
    size_t length = std::strlen(folder);
    // With an empty text the index length - 1 would wrap round to a huge value, so the test stops
    // here first.
    ASSERT_GT(length, 0u);
    EXPECT_NE(folder[length - 1], '\\');
    DWORD attributes = GetFileAttributesA(folder);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << folder;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    char small[4];
    EXPECT_FALSE(platformAppDataFolder(small, sizeof small));
}

TEST(WinPlatformLocale, FormatsCutsAndCompares) {
    // The third field is the weekday and the fourth the day: Friday (5), 15 March 2024, 13:05:09.
    CivilTime t{2024, 3, 5, 15, 13, 5, 9, 0};
    char out[64];
    EXPECT_EQ(platformFormatTime(t, "HH':'mm':'ss", out, sizeof out), 8u);
    EXPECT_STREQ(out, "13:05:09");
    // The full text would be "13 hours", 8 characters; 6 bytes hold 5 of them and the terminator,
    // and the count returned is of what was kept.
    EXPECT_EQ(platformFormatTime(t, "HH' hours'", out, 6), 5u);  // cut to the buffer
    EXPECT_STREQ(out, "13 ho");

    CivilTime invalid = t;
    invalid.hour = 25;
    // Old text in the buffer shows that a refused time empties it as well as returning 0.
    std::strcpy(out, "old");
    EXPECT_EQ(platformFormatTime(invalid, "HH", out, sizeof out), 0u);
    EXPECT_STREQ(out, "");

    // The wording of a long date depends on the locale, so only its length and the year are
    // checked.
    size_t length = platformFormatLongDate(t, out, sizeof out);
    EXPECT_EQ(length, std::strlen(out));
    EXPECT_NE(std::string(out).find("2024"), std::string::npos) << out;

    EXPECT_EQ(platformCompareText("apple", "banana"), -1);
    EXPECT_EQ(platformCompareText("banana", "apple"), 1);
    EXPECT_EQ(platformCompareText("same", "same"), 0);
    EXPECT_NE(platformCompareText("a", "A"), 0);  // no flags: case counts
}

// The sort compares keys byte by byte; every pair must come out as the
// system's collation orders the texts: case, accents, hyphens and
// apostrophes (weighed after the letters), digits, prefixes, the empty text.
TEST(WinPlatformLocale, SortKeysOrderTextsAsTheCollationDoes) {
    const std::string long300(299, 'x');
    const char* texts[] = {"",          "a",       "A",         "b",    "B",      "ab",
                           "aB",        "a b",     "a-b",       "ab-",  "co-op",  "coop",
                           "can't",     "cant",    "10",        "9",    "-3",     "100",
                           "\xe9t\xe9", "ete",     "\xc9t\xe9", "zz",   "Zz",     "z\x01",
                           "Wake up",   "wake Up", "Meeting",   "meet", "~tilde", long300.c_str()};
    for (const char* a : texts) {
        const std::string keyA = platformSortKey(a);
        // Holds for the empty text too: its key has at least one byte.
        EXPECT_FALSE(keyA.empty()) << a;
        for (const char* b : texts) {
            // The compare treats bytes as unsigned and promises only a sign, so the result is
            // brought down to -1, 0 or 1 before it is matched. Texts the collation calls equal
            // must have identical keys.
            const int keys = keyA.compare(platformSortKey(b));
            const int collated = platformCompareText(a, b);
            EXPECT_EQ(keys < 0   ? -1
                      : keys > 0 ? 1
                                 : 0,
                      collated)
                << "\"" << a << "\" vs \"" << b << "\"";
        }
    }
}

TEST(WinPlatformVersion, ReportsAnNtSystemThatCountsAsModern) {
    VersionFacts facts;
    ASSERT_TRUE(platformQueryVersion(&facts));
    // 2 is VER_PLATFORM_WIN32_NT.
    EXPECT_EQ(facts.platformId, 2u);
    EXPECT_GE(facts.major, 6u);
    EXPECT_TRUE(facts.extended);
    EXPECT_LT(std::strlen(facts.servicePack), sizeof facts.servicePack);
    char text[200];
    EXPECT_GE(describeSystem(text, sizeof text), 16) << text;
    EXPECT_EQ(std::string(text).find("Unknown"), std::string::npos) << text;
    std::printf("System: %s (%u.%u.%u)\n", text, facts.major, facts.minor, facts.build);
}
