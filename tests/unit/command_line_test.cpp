#include "util/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_platform.h"
#include "program_state.h"

namespace {

struct Token {
    int result;
    std::string text;
    bool cut;
};

Token token(const std::string& line, int n, size_t outSize = kArgumentChars + 1) {
    char out[400];
    std::memset(out, 'u', sizeof out);
    out[sizeof out - 1] = 0;
    bool cut = true;
    int result = getCommandLineArgumentFrom(line.c_str(), n, out, outSize, &cut);
    return {result, std::string(out), cut};
}

}  // namespace

TEST(CommandLineTokenizer, SplitsQuotesAndSpaces) {
    struct Case {
        std::string line;
        int n;
        int result;
        std::string text;
    } cases[] = {
        {"prog a b", 0, 1, "prog"},
        {"prog a b", 1, 1, "a"},
        {"prog a b", 2, 1, "b"},
        {"prog a b", 3, 2, ""},
        {"prog   a", 1, 1, "a"},      // a run of spaces is one separator
        {"   prog a", 0, 1, "prog"},  // leading spaces are skipped
        {"   prog a", 1, 1, "a"},
        {"prog\ta\t\tb", 2, 1, "b"},  // tabs count as spaces
        {"prog a ", 2, 4, ""},        // a trailing run opens one more, empty, argument
        {"prog a ", 3, 2, ""},
        {"prog \"a b\" c", 1, 1, "a b"},
        {"prog \"a\tb\" c", 1, 1, "a b"},  // a quoted tab becomes a space
        {"prog \"a b\" c", 2, 1, "c"},
        {"prog x\"y  z\"w", 1, 1, "xy  zw"},
        {"\"C:\\Program Files\\T.exe\" /q", 0, 1, "C:\\Program Files\\T.exe"},
        {"\"C:\\Program Files\\T.exe\" /q", 1, 1, "/q"},
        {"prog \"\" /q", 1, 4, ""},
        {"prog \"\"\"\"", 1, 4, ""},
        {"prog \"\" /q", 2, 1, "/q"},
        {"", 0, 4, ""},
        {"", 1, 2, ""},
        {"prog", 1, 2, ""},
        // 0xFE is a letter in Western and Cyrillic code pages: it passes as it is.
        {"prog a\xFE"
         "b",
         1, 1,
         "a\xFE"
         "b"},
        {"prog \"C:\\a\xFE"
         "b c.dat\" d",
         1, 1,
         "C:\\a\xFE"
         "b c.dat"},
        {"prog x\xFE"
         "y\xFE",
         2, 2, ""},
    };
    for (const Case& c : cases) {
        Token t = token(c.line, c.n);
        EXPECT_EQ(t.result, c.result) << "[" << c.line << "] " << c.n;
        EXPECT_EQ(t.text, c.text) << "[" << c.line << "] " << c.n;
        EXPECT_FALSE(t.cut) << "[" << c.line << "] " << c.n;
    }
}

TEST(CommandLineTokenizer, OddQuoteCountLeavesOutputUntouched) {
    for (const char* line : {"prog \"a", "prog a\"b\"c\"", "\"", "prog /q /b=\"x"}) {
        for (int n : {0, 1, 5}) {
            char out[8] = "before";
            EXPECT_EQ(getCommandLineArgumentFrom(line, n, out, sizeof out), 3) << line;
            EXPECT_STREQ(out, "before");
        }
    }
    // Quotes are counted over the whole line, also past the part that is examined.
    std::string line = "prog /q " + std::string(200, 'a') + "\"";
    EXPECT_EQ(token(line, 1).result, 3);
}

TEST(CommandLineTokenizer, CutsLongLinesAndArgumentsSafely) {
    // The working copy holds 195 characters of the line.
    std::string exact = "prog " + std::string(190, 'a');  // 195 characters
    Token t = token(exact, 1);
    EXPECT_EQ(t.result, 1);
    EXPECT_EQ(t.text, std::string(190, 'a'));
    EXPECT_FALSE(t.cut);

    t = token(exact + "a", 1);  // the argument runs past the copy
    EXPECT_EQ(t.result, 1);
    EXPECT_EQ(t.text, std::string(190, 'a'));
    EXPECT_TRUE(t.cut);

    t = token(exact + " /q", 1);  // ends exactly at the limit: complete
    EXPECT_EQ(t.text, std::string(190, 'a'));
    EXPECT_FALSE(t.cut);
    EXPECT_EQ(token(exact + " /q", 2).result, 2);  // not seen at all

    std::string quoted =
        "prog \"" + std::string(189, 'b') + " c\"";  // space at the limit is quoted
    t = token(quoted, 1);
    EXPECT_EQ(t.text, std::string(189, 'b'));
    EXPECT_TRUE(t.cut);

    std::string huge = "prog " + std::string(5000, 'x') + " /q";
    t = token(huge, 1);
    EXPECT_EQ(t.result, 1);
    EXPECT_EQ(t.text, std::string(190, 'x'));
    EXPECT_TRUE(t.cut);
    EXPECT_EQ(token(huge, 2).result, 2);

    // The argument is cut to the output buffer, which is never overrun.
    char out[6];
    std::memset(out, 'u', sizeof out);
    bool cut = false;
    EXPECT_EQ(getCommandLineArgumentFrom("prog abcdefghij", 1, out, 4, &cut), 1);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], 'u');
    EXPECT_TRUE(cut);
    EXPECT_EQ(getCommandLineArgumentFrom("prog abc", 1, out, 4, &cut), 1);
    EXPECT_STREQ(out, "abc");
    EXPECT_FALSE(cut);
    // Quotes do not take room in the output.
    EXPECT_EQ(getCommandLineArgumentFrom("prog \"a\"\"b\"c", 1, out, 4, &cut), 1);
    EXPECT_STREQ(out, "abc");
    EXPECT_FALSE(cut);
}

namespace {

struct Expected {
    bool quiet = false;
    bool autoExit = false;
    int stealth = 0;
    bool databaseGiven = false;
    std::string databasePath;
    bool usePerUserFolder = true;
};

}  // namespace

TEST(StartupSwitches, RecognisesSwitchesAsDescribed) {
    auto quiet = [] {
        Expected e;
        e.quiet = true;
        return e;
    };
    auto database = [](const char* path) {
        Expected e;
        e.databaseGiven = true;
        e.databasePath = path;
        return e;
    };
    auto programFolder = [] {
        Expected e;
        e.usePerUserFolder = false;
        return e;
    };
    Expected all;
    all.quiet = all.autoExit = true;
    all.stealth = 1;
    Expected none;

    struct Case {
        std::string line;
        Expected expected;
    } cases[] = {
        {"prog", none},
        {"prog /q", quiet()},
        {"prog /Q", quiet()},  // the last two characters are case-folded
        {"prog /q /r /s", all},
        {"prog /S /R /Q", all},
        {"prog x/q", quiet()},  // only the last two characters count
        {"C:\\dir/q", none},    // argument 0 (the program) is not examined
        {"prog /b=x.dat", database("x.dat")},
        {"prog /B=x.dat", none},  // the first three are compared as written
        {"prog /b=", database("")},
        {"prog /b=a.dat /b=b.dat", database("b.dat")},
        {"prog \"\" /q", none},        // an empty argument stops the scan
        {"prog /b=C:\\x/q", quiet()},  // ends in "/q": quiet, not a path
        {"prog /b=xyz/R",
         [] {
             Expected e;
             e.autoExit = true;
             return e;
         }()},
        {"prog \"/b=C:\\My Alarms\\a.dat\"", database("C:\\My Alarms\\a.dat")},
        {"prog /b=\"C:\\My Alarms\\a.dat\"", database("C:\\My Alarms\\a.dat")},
        {"prog /q \"unbalanced", none},  // the tokenizer fails on the first argument
        {"prog /d=anything", programFolder()},
        {"prog /d=", programFolder()},
        {"prog /D=x", none},
        {"prog /d", none},
        {"prog /b", none},
        {"prog q", none},  // shorter than two characters
        {"prog / q", none},
        {"prog /q ", quiet()},  // the trailing empty argument ends the scan
        {"prog\t/s\t/d=1",
         [] {
             Expected e;
             e.stealth = 1;
             e.usePerUserFolder = false;
             return e;
         }()},
        {"prog unknown /q", quiet()},  // an unknown argument does not stop the scan
    };
    for (const Case& c : cases) {
        StartupSwitches s;
        std::memset(static_cast<void*>(&s), 0x5A, sizeof s);  // nothing may be left over
        parseStartupSwitches(c.line.c_str(), &s);
        EXPECT_EQ(s.quiet, c.expected.quiet) << c.line;
        EXPECT_EQ(s.autoExit, c.expected.autoExit) << c.line;
        EXPECT_EQ(s.stealth, c.expected.stealth) << c.line;
        EXPECT_EQ(s.databaseGiven, c.expected.databaseGiven) << c.line;
        EXPECT_EQ(std::string(s.databasePath), c.expected.databasePath) << c.line;
        EXPECT_EQ(s.usePerUserFolder, c.expected.usePerUserFolder) << c.line;
    }
}

TEST(StartupSwitches, OverLongInputNeverNamesAPartialDatabase) {
    StartupSwitches s;
    // A database path that does not fit the argument buffer is not used at all.
    std::string longPath = "prog /b=C:\\" + std::string(185, 'p') + ".dat";
    parseStartupSwitches(longPath.c_str(), &s);
    EXPECT_FALSE(s.databaseGiven);
    EXPECT_STREQ(s.databasePath, "");
    EXPECT_TRUE(s.databaseCut);  // and said

    // A path running past the examined part of the line is refused the same way.
    std::string late =
        "\"C:\\Program Files\\Tockwise\\Tockwise.exe\" /q /b=C:\\" + std::string(170, 'p') + ".dat";
    parseStartupSwitches(late.c_str(), &s);
    EXPECT_TRUE(s.quiet);
    EXPECT_FALSE(s.databaseGiven);
    EXPECT_TRUE(s.databaseCut);

    // Switches beyond the first 195 characters are not seen.
    std::string far = "prog " + std::string(195, 'x') + " /q";
    parseStartupSwitches(far.c_str(), &s);
    EXPECT_FALSE(s.quiet);
    EXPECT_FALSE(s.databaseCut);
    EXPECT_FALSE(s.dataSwitchCut);
    // A database or data switch there is said, not dropped unseen.
    std::string farDatabase = "prog " + std::string(195, 'x') + " /b=C:\\a.dat";
    parseStartupSwitches(farDatabase.c_str(), &s);
    EXPECT_FALSE(s.databaseGiven);
    EXPECT_TRUE(s.databaseCut);

    // The longest path that fits is taken whole.
    std::string fits = "p /b=" + std::string(188, 'p');  // 193 characters, argument 191
    parseStartupSwitches(fits.c_str(), &s);
    EXPECT_TRUE(s.databaseGiven);
    EXPECT_EQ(std::string(s.databasePath), std::string(188, 'p'));
    std::string oneOver = "prog /b=" + std::string(188, 'p');  // 196 characters
    parseStartupSwitches(oneOver.c_str(), &s);
    EXPECT_FALSE(s.databaseGiven);  // its last character lies past the copy
    EXPECT_TRUE(s.databaseCut);

    // "/d=" never uses its text, so a cut one still keeps the data files in
    // the program's folder, and says that it was cut.
    for (const std::string& line :
         {"prog /d=" + std::string(200, 'd'), "prog " + std::string(195, 'x') + " /d=1"}) {
        parseStartupSwitches(line.c_str(), &s);
        EXPECT_FALSE(s.usePerUserFolder) << line;
        EXPECT_TRUE(s.dataSwitchCut) << line;
        EXPECT_FALSE(s.databaseCut) << line;
    }
}

TEST(StartupSwitches, CutSwitchesAreReported) {
    resetProgramState();
    StartupSwitches s;
    reportCutSwitches(s);
    EXPECT_TRUE(fake.boxes.empty());
    s.databaseCut = s.dataSwitchCut = true;
    reportCutSwitches(s);
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[0].line1,
              "The alarm file named after \"/b=\" is too long for the command line.");
    EXPECT_EQ(fake.boxes[0].line3, "Tockwise uses its usual alarm file.");
    EXPECT_EQ(fake.boxes[1].line1, "The text after \"/d=\" is too long for the command line.");
}
