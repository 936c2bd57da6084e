// The live countdown tip: the texts for an open editor and disabled alarms,
// one line or two, the 62-character cut of each line, and the second line
// dropped when its alarm's text is not to follow.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui/presentation/tray_rules.h"
#include "util/text.h"

namespace {

struct Countdown {
    std::string text;
    bool follows;
};
std::map<int32_t, Countdown> countdowns;

bool fakeCountdown(int32_t slot, char* out, size_t size) {
    auto it = countdowns.find(slot);
    if (it == countdowns.end()) return false;  // passed: out stays
    copyText(it->second.text.c_str(), out, size);
    return it->second.follows;
}
void fakeText(int32_t slot, char* out, size_t size) {
    copyText(slot == 1 ? "Tea" : "Bed", out, size);
}

std::string tipFor(LiveTipState& state) {
    char tip[128];
    buildLiveTip(state, {fakeCountdown, fakeText}, tip, sizeof(tip));
    return tip;
}

TEST(LiveTip, OneLineWithTheAlarmText) {
    countdowns = {{1, {"2 Hrs, 5 Mns until ", true}}};
    LiveTipState s;
    s.tipRecord = s.lastFoundRecord = 1;
    EXPECT_EQ(tipFor(s), "2 Hrs, 5 Mns until Tea");
    s.editorOpen = true;
    EXPECT_EQ(tipFor(s), "Alarms Being Modified");
    s.editorOpen = false;
    s.alarmsEnabled = 0;
    EXPECT_EQ(tipFor(s), "Alarms Disabled");
}

TEST(LiveTip, SecondLineOnlyWithDoubleLineTipsOnWindows2000AndLater) {
    countdowns = {{1, {"5 Mns until ", true}}, {2, {"1 Hrs until ", true}}};
    LiveTipState s;
    s.tipRecord = 1;
    s.lastFoundRecord = 2;
    EXPECT_EQ(tipFor(s), "5 Mns until Tea");
    s.doubleLineTip = true;
    EXPECT_EQ(tipFor(s), "5 Mns until Tea\r\n1 Hrs until Bed");
    s.win2000OrLater = false;
    EXPECT_EQ(tipFor(s), "5 Mns until Tea");

    // A second alarm whose text is not to follow gives no second line.
    countdowns[2] = {"Time has happened", false};
    s.win2000OrLater = true;
    EXPECT_EQ(tipFor(s), "5 Mns until Tea");
    EXPECT_EQ(s.lastFoundRecord, 1);
}

TEST(LiveTip, EachLineIsCutAt62Characters) {
    countdowns = {{1, {std::string(70, 'a'), false}}, {2, {std::string(70, 'b'), false}}};
    LiveTipState s;
    s.tipRecord = 1;
    s.lastFoundRecord = 1;
    EXPECT_EQ(tipFor(s), std::string(62, 'a'));
    // A passed countdown leaves the line as it was.
    countdowns.erase(1);
    EXPECT_EQ(tipFor(s), std::string(62, 'a'));
}

}  // namespace
