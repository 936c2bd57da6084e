/*
 * Checks how a shutdown request becomes exit calls, log entries and timers, using recorded system
 * calls and fake timers instead of a real shutdown. With forced closing on, a request makes one
 * plain exit call and starts the warning timer; its handler asks the user and either starts the
 * forcing timer or ends the sequence. The tests call the handlers themselves, in that order.
 */
#include "actions/shutdown.h"

#include "alarm_fixture.h"
#include "util/user_interface.h"

namespace {

using Calls = std::vector<std::string>;

class ShutdownTest : public AlarmFixture {};

TEST_F(ShutdownTest, KindsMapToTheirFlagsAndTexts) {
    // Kinds outside 0 to 3, here 7 and -1, fall through to power off.
    const struct {
        int kind;
        uint32_t flags;
        const char* text;
    } cases[] = {{0, 1, "Shutdown"},  {1, 2, "Reboot"},    {2, 0, "Log Off"},
                 {3, 8, "Power Off"}, {7, 8, "Power Off"}, {-1, 8, "Power Off"}};
    for (const auto& c : cases) {
        EXPECT_EQ(shutdownExitFlags(c.kind), c.flags);
        EXPECT_STREQ(shutdownLogText(c.kind), c.text);
    }
}

TEST_F(ShutdownTest, ForcedLogOffIsAnnouncedAfter15SecondsAndRepeatedWithForce) {
    settings.forceCloseOnShutdown = 1;
    requestShutdown(KindLogOff, true);
    EXPECT_EQ(fakeOs.calls, (Calls{"EnablePrivilege", "CloseMeLast", "ExitWindows 0"}));
    EXPECT_EQ(logMessages(), std::vector<std::string>{"Log Off"});
    EXPECT_EQ(fake.timers, (std::map<unsigned, uint32_t>{{ShutdownWarningTimer, 15000}}));

    // Continue leaves the forced request running.
    fake.boxAnswers = {BoxFirstButton};
    onShutdownWarningTimer();
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].mode, BoxConfirm);
    EXPECT_EQ(fake.boxes[0].line1, "Forcing Shutdown in 10 seconds...");
    EXPECT_EQ(fake.timers, (std::map<unsigned, uint32_t>{{ForcedShutdownTimer, 10000}}));

    onForcedShutdownTimer();
    onForcedShutdownTimer();
    // The forced calls add 4 to the flags of the first request: 0 becomes 4.
    EXPECT_EQ(fakeOsCallsStartingWith("ExitWindows"),
              (Calls{"ExitWindows 0", "ExitWindows 4", "ExitWindows 4"}));
    EXPECT_EQ(fake.timers.count(ForcedShutdownTimer), 1u);  // it repeats until the end
}

TEST_F(ShutdownTest, CancelOnTheAnnouncementStopsTheForcedRequest) {
    settings.forceCloseOnShutdown = 1;
    requestShutdown(KindReboot, false);
    fake.boxAnswers = {BoxSecondButton};
    onShutdownWarningTimer();
    EXPECT_TRUE(fake.timers.empty());
    // The reboot was requested with false as second argument, and nothing is logged.
    EXPECT_TRUE(logMessages().empty());
}

TEST_F(ShutdownTest, WithoutForcedClosingNothingFollows) {
    requestShutdown(KindShutdown, false);
    EXPECT_TRUE(fake.timers.empty());
    EXPECT_EQ(shutdownFlags, 1u);
}

TEST_F(ShutdownTest, QuickCommandsAskByTheirMode) {
    EXPECT_FALSE(quickShutdownQuestion(0).ask);
    EXPECT_TRUE(quickShutdownQuestion(1).ask);
    EXPECT_EQ(quickShutdownQuestion(1).autoCloseSeconds, 0);
    EXPECT_TRUE(quickShutdownQuestion(2).ask);
    EXPECT_EQ(quickShutdownQuestion(2).autoCloseSeconds, 10);
    EXPECT_EQ(quickShutdownKind(2040), KindShutdown);
    EXPECT_EQ(quickShutdownKind(2043), KindPowerOff);
    // Commands 2040 to 2043 give a kind; their neighbours give -1. Callers must test for it, since
    // shutdownExitFlags(-1) means power off.
    EXPECT_EQ(quickShutdownKind(2039), -1);
    EXPECT_EQ(quickShutdownKind(2044), -1);
}

}  // namespace
