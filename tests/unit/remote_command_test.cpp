/*
 * Checks how a remote command gets from a raw command line to a filled RemoteCommand.
 * splitArguments cuts the line into arguments without the program name, parseRemoteCommand turns
 * such a list into a command or an error text, and encodeArguments with decodeArguments carry the
 * list as one block of bytes. Each stage is tested by itself with literal input, so a failure
 * points at one function. The tests share no state and can run in any order.
 */
#include "schedule/remote_command.h"

#include <gtest/gtest.h>

#include "storage/alarm_record.h"

namespace {

// Builds the expected times. The weekday field is passed as 0 whatever the date, so the conversion
// has to work from year, month and day alone.
TimeValue at(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s = 0) {
    TimeValue v = 0;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void; after
    // a failure v may still be 0.
    EXPECT_TRUE(civilToTime(CivilTime{y, mo, 0, d, h, mi, s, 0}, &v));
    return v;
}

// Blanks separate arguments only outside quotes, and a trailing run of them adds no empty
// argument, while "" does count as one. Within quotes a doubled quote stands for one literal
// quote: "say ""hi""" gives say "hi".
TEST(RemoteCommandTest, ArgumentsSplitAsTheRuntimeSplitsThem) {
    const struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"Tockwise.exe", {}},
        {"\"C:\\Program Files\\Tockwise.exe\" /add \"2026-12-24 07:30\" Tea",
         {"/add", "2026-12-24 07:30", "Tea"}},
        {"t.exe  a\tb   ", {"a", "b"}},
        {"t.exe \"\" x", {"", "x"}},
        {"t.exe \"/file=C:\\a b\\\" c", {"/file=C:\\a b\" c"}},  // \" is a quote
        {"t.exe C:\\dir\\\\\"x y\"", {"C:\\dir\\x y"}},          // \\" is a backslash, then a quote
        {"t.exe \"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"t.exe a\\b\\c", {"a\\b\\c"}},
        {"t.exe \"unclosed arg", {"unclosed arg"}},
        {"t.exe /import=C:\\x\xFE y.ics", {"/import=C:\\x\xFE", "y.ics"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitArguments(c.line), c.args) << c.line;
}

TEST(RemoteCommandTest, AddTakesATimeATextAndItsOptions) {
    // One command object serves all the parses below, so each successful parse must also clear
    // what the previous one stored.
    RemoteCommand command;
    std::string error;
    ASSERT_TRUE(parseRemoteCommand({"/add", "2026-12-24 07:30", "Wake up", "/action=Play Wave File",
                                    "/file=C:\\Media\\chimes.wav", "/days=MTWTF--"},
                                   &command, &error))
        << error;
    EXPECT_EQ(command.kind, RemoteCommand::Add);
    // MTWTF-- starts at Monday: the five letters set bits 1 to 5, and the two dashes leave the
    // weekend bits 0 and 6 clear.
    AlarmValues expected{.time = at(2026, 12, 24, 7, 30),
                         .repeatType = RepeatSelectedDays,
                         .weekDays = 0b0111110,
                         .action = ActionPlayWaveFile,
                         .text = "Wake up",
                         .target = "C:\\Media\\chimes.wav"};
    EXPECT_EQ(command.alarm, expected);

    // Accepts another letter case, T between date and time, seconds, an empty text, and the unit
    // as an argument of its own.
    ASSERT_TRUE(parseRemoteCommand({"/ADD", "2027-02-28T23:59:30", "", "/every=90", "minutes"},
                                   &command, &error))
        << error;
    EXPECT_EQ(command.alarm.time, at(2027, 2, 28, 23, 59, 30));
    // Without /action the default must return; the wave file action of the first parse may not
    // linger.
    EXPECT_EQ(command.alarm.action, ActionWindowOnly);
    EXPECT_EQ(command.alarm.repeatType, RepeatEvery);
    EXPECT_EQ(command.alarm.repeatInterval, 90u);
    EXPECT_EQ(command.alarm.repeatUnit, UnitMinutes);
    // Here number and unit share one argument, and the unit is singular.
    ASSERT_TRUE(
        parseRemoteCommand({"/add", "2027-01-01 00:00", "x", "/every=1 Year"}, &command, &error));
    EXPECT_EQ(command.alarm.repeatUnit, UnitYears);

    ASSERT_TRUE(parseRemoteCommand({"/export=C:\\backup\\alarms.ics"}, &command, &error));
    EXPECT_EQ(command.kind, RemoteCommand::Export);
    EXPECT_EQ(command.path, "C:\\backup\\alarms.ics");
    ASSERT_TRUE(parseRemoteCommand({"/Import=a.ics"}, &command, &error));
    EXPECT_EQ(command.kind, RemoteCommand::Import);
    // Start-up switches are no command.
    ASSERT_TRUE(parseRemoteCommand({"/q"}, &command, &error));
    EXPECT_EQ(command.kind, RemoteCommand::None);
}

TEST(RemoteCommandTest, MalformedCommandsAreRefusedWithTheirFault) {
    const struct {
        std::vector<std::string> args;
        // A fragment of the expected message, so the wording around it can change freely.
        const char* says;
    } cases[] = {
        {{"/add"}, "needs a time"},
        {{"/add", "2026-12-24"}, "needs a time"},
        {{"/add", "2026-12-24 7:30", "x"}, "is not a time"},
        {{"/add", "2026-02-30 07:30", "x"}, "is not a time"},
        {{"/add", "2026-12-24 24:00", "x"}, "is not a time"},
        {{"/add", "2026-12-24 07:30", std::string(299, 'a')}, "longer than 298"},
        {{"/add", "2026-12-24 07:30", "x", "/action=Dance"}, "not an action"},
        {{"/add", "2026-12-24 07:30", "x", "/action=Run File"}, "needs /file=PATH"},
        {{"/add", "2026-12-24 07:30", "x", "/action=Wallpaper"}, "needs /file=FOLDER"},
        {{"/add", "2026-12-24 07:30", "x", "/file=C:\\a.wav"}, "takes no /file"},
        {{"/add", "2026-12-24 07:30", "x", "/every=0", "Days"}, "/every needs"},
        {{"/add", "2026-12-24 07:30", "x", "/every=3"}, "/every needs"},
        {{"/add", "2026-12-24 07:30", "x", "/every=3 fortnights"}, "/every needs"},
        {{"/add", "2026-12-24 07:30", "x", "/every=40000 Seconds"}, "/every needs"},
        {{"/add", "2026-12-24 07:30", "x", "/days=MTWTF"}, "/days needs"},
        {{"/add", "2026-12-24 07:30", "x", "/days=-------"}, "/days needs"},
        {{"/add", "2026-12-24 07:30", "x", "/days=TMWTFSS"}, "/days needs"},
        {{"/add", "2026-12-24 07:30", "x", "/days=MTWTFSS", "/every=1 Days"}, "given twice"},
        {{"/add", "2026-12-24 07:30", "x", "/loud"}, "not an option"},
        {{"/export="}, "is missing"},
        {{"/import=" + std::string(300, 'a')}, "too long"},
        {{"/export=a.ics", "more"}, "cannot follow"},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so an error left by an earlier row cannot satisfy the search.
        RemoteCommand command;
        std::string error;
        // The last argument labels a failing row; back() requires that no row has an empty list.
        EXPECT_FALSE(parseRemoteCommand(c.args, &command, &error)) << c.args.back();
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(RemoteCommandTest, ArgumentBlocksRoundTripAndStrangeBlocksAreRefused) {
    // The empty argument in the middle and the byte above 0x7F are the ones a careless encoding
    // would drop or alter.
    const std::vector<std::string> args = {"/add", "2026-12-24 07:30", "", "Tea \xE9"};
    const std::string block = encodeArguments(args);
    std::vector<std::string> back;
    ASSERT_TRUE(decodeArguments(block.data(), block.size(), &back));
    EXPECT_EQ(back, args);
    EXPECT_FALSE(decodeArguments(block.data(), block.size() - 1, &back));  // not terminated
    // A null pointer is refused even with a nonzero size, and below a valid pointer with size 0.
    EXPECT_FALSE(decodeArguments(nullptr, 4, &back));
    EXPECT_FALSE(decodeArguments(block.data(), 0, &back));
    const std::string huge(70 * 1024, '\0');
    EXPECT_FALSE(decodeArguments(huge.data(), huge.size(), &back));
}

}  // namespace
