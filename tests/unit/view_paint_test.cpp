/*
 * Checks the rules that plan what each view paints, without drawing anything: the area to paint,
 * the texts with their font heights and bands, the cutting of long texts, and the uptime shown in
 * the preview. Each plan is turned into short strings by describe and texts, so that a whole
 * layout is compared at once. Alarm texts reach largeViewPlan through kSource, which reads the
 * shared alarms map, so a test fills that map before it asks for a plan. The uptime test feeds a
 * counter successive tick readings, whose order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "fake_platform.h"
#include "ui/presentation/view_paint_rules.h"

namespace {

// Sets only the size and the full paint flag; the other fields, such as dpi, keep the defaults of
// PaintArea.
PaintArea area(int width, int height, bool full = true) {
    PaintArea a;
    a.width = width;
    a.height = height;
    a.fullPaint = full;
    return a;
}

// view 3's sources: per slot a countdown text, whether its description
// follows, an alarm line and an alarm text.
struct FakeAlarm {
    std::string countdown;
    bool describe = false;
    std::string line, text;
};
std::map<int32_t, FakeAlarm> alarms;

// strncpy adds no terminator when the text fills the room, so the last byte is set by hand. size
// must be at least 1, or size - 1 wraps round.
void put(const std::string& s, char* out, size_t size) {
    std::strncpy(out, s.c_str(), size - 1);
    out[size - 1] = 0;
}
// The lambdas capture nothing and reach the map directly. Looking up an unknown slot with [] adds
// an empty FakeAlarm, which gives empty texts and no description.
const AlarmTextSource kSource = {
    [](int32_t slot, char* out, size_t size) {
        put(alarms[slot].countdown, out, size);
        return alarms[slot].describe;
    },
    [](int32_t slot, char* out, size_t size) { put(alarms[slot].line, out, size); },
    [](int32_t slot, char* out, size_t size) { put(alarms[slot].text, out, size); },
};

// Writes the band as left, top, right, bottom: a 40-high text in the upper half of a 300 x 150
// area reads "09:05:03 h40 [0,0,300,75]".
std::string describe(const PlannedText& t) {
    return t.text + " h" + std::to_string(t.fontHeight) + " [" + std::to_string(t.band.left) + "," +
           std::to_string(t.band.top) + "," + std::to_string(t.band.right) + "," +
           std::to_string(t.band.bottom) + "]";
}

std::vector<std::string> texts(const ViewPlan& plan) {
    std::vector<std::string> out;
    for (const PlannedText& t : plan.texts) out.push_back(describe(t));
    return out;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(PaintArea, ViewsAndThePreviewClockBlock) {
    struct Case {
        int view, clientWidth;
        bool fullBefore;
        int repaintBottom;
        int destinationX, width, height;
        bool full;
    } cases[] = {
        // Views 3 and 5 use the whole client area; the flag is left alone.
        {3, 800, false, 170, 0, 800, 500, false},
        {5, 300, false, 500, 0, 300, 500, false},
        // View 4 with room for the list: the half left of the 200-wide
        // calendar beside it, never under the calendar; only the clock block
        // when the repaint ends at the clock rectangle's bottom and no full
        // paint is due.
        {4, 800, false, 170, 300, 300, 170, false},
        {4, 800, true, 170, 300, 300, 500, true},
        {4, 800, false, 500, 300, 300, 500, true},
        {4, 400, false, 170, 0, 200, 170, false},
    };
    for (const Case& c : cases) {
        // paintArea both reads and changes the flag, so each case works on its own copy. With 800
        // wide, (800 - 200) / 2 gives the width 300; with 400, the 200 left of the calendar are
        // used whole.
        bool full = c.fullBefore;
        PaintArea a = paintArea(c.view, c.clientWidth, 500, 200, 170, c.repaintBottom, 170, &full);
        EXPECT_EQ(a.destinationX, c.destinationX) << c.view << " " << c.clientWidth;
        EXPECT_EQ(a.width, c.width) << c.view << " " << c.clientWidth;
        EXPECT_EQ(a.height, c.height) << c.view << " " << c.clientWidth;
        // For the other views only the caller's flag is compared, not the fullPaint of the
        // returned area.
        if (c.view == 4) {
            EXPECT_EQ(a.fullPaint, c.full);
            EXPECT_EQ(full, c.full);
        } else {
            EXPECT_EQ(full, c.fullBefore);
        }
    }
}

TEST(FittedText, CutsToTheCharactersThatFitAndAddsDots) {
    const char* text = "abcdefghijklmnopqrstuvwxy";  // 25 characters
    // 100 / 5 = 20 characters fit, and the dots come on top of these 20 rather than taking their
    // place.
    EXPECT_EQ(fittedText(text, 100, 5), "abcdefghijklmnopqrst...");
    EXPECT_EQ(fittedText(text, 125, 5), text);
    // One pixel short of 25 x 5: the division rounds down to 24, so the last letter gives way to
    // the dots.
    EXPECT_EQ(fittedText(text, 124, 5), "abcdefghijklmnopqrstuvwx...");
    EXPECT_EQ(fittedText(text, -40, 5), "...");  // a window narrower than the calendar
    EXPECT_EQ(fittedText("", 0, 5), "");
}

TEST(ClockView, TimeAndDateWhenTallEnoughElseALargerTime) {
    // 150 > 5 x 20: a 40-high time in the upper half, a 20-high date in the lower.
    EXPECT_EQ(
        texts(clockViewPlan("09:05:03", "Sunday, December 20, 2026", 20, area(300, 150))),
        (Strings{"09:05:03 h40 [0,0,300,75]", "Sunday, December 20, 2026 h20 [0,75,300,150]"}));
    // 100 is not more than 5 x 20, so the date is dropped and the time takes the whole height.
    EXPECT_EQ(texts(clockViewPlan("09:05:03", "Sunday", 20, area(300, 100))),
              (Strings{"09:05:03 h60 [0,0,300,100]"}));
    EXPECT_EQ(clockViewPlan("t", "d", 20, area(300, 90)).texts[0].placement,
              TextPlacement::TopCentred);
}

TEST(LargeView, LinesByModePauseAndSecondAlarm) {
    alarms.clear();
    alarms[3] = {"2 Hrs, 5 Mns until ", true, "09:00 on 21/12/2026", "Dentist"};
    alarms[7] = {"3 Dys until ", true, "10:00 on 24/12/2026", "Presents"};
    alarms[9] = {"No alarms set!", false, "", ""};

    LargeViewState paused;
    paused.paused = true;
    paused.trayTipMode = 2;
    paused.tipRecord = 3;
    // Pausing wins over the countdown mode and the record set above. The single line still gets
    // only the upper half, 400 / 2 = 200.
    EXPECT_EQ(texts(largeViewPlan(paused, kSource, 30, area(600, 400))),
              (Strings{"Alarms Paused h30 [0,0,600,200]"}));

    LargeViewState countdown;
    countdown.trayTipMode = 2;
    countdown.tipRecord = 3;
    countdown.lastFoundRecord = 7;
    // Two different alarms give four lines, a countdown and a description for each, in bands of
    // 400 / 4 = 100.
    EXPECT_EQ(texts(largeViewPlan(countdown, kSource, 30, area(600, 400))),
              (Strings{"2 Hrs, 5 Mns until  h30 [0,0,600,100]", "Dentist h30 [0,100,600,200]",
                       "3 Dys until  h30 [0,200,600,300]", "Presents h30 [0,300,600,400]"}));

    // The same alarm twice, or a second one without a description: one alarm.
    countdown.lastFoundRecord = 3;
    EXPECT_EQ(texts(largeViewPlan(countdown, kSource, 30, area(600, 400))),
              (Strings{"2 Hrs, 5 Mns until  h30 [0,0,600,200]", "Dentist h30 [0,200,600,400]"}));
    countdown.tipRecord = 9;
    countdown.lastFoundRecord = 9;
    // Slot 9 has no description to follow, so its countdown text stands in both halves.
    EXPECT_EQ(texts(largeViewPlan(countdown, kSource, 30, area(600, 400))),
              (Strings{"No alarms set! h30 [0,0,600,200]", "No alarms set! h30 [0,200,600,400]"}));

    // Alarms off: only the first line.
    countdown.alarmsEnabled = 0;
    countdown.tipRecord = 3;
    countdown.lastFoundRecord = 7;
    // The odd height shows the rounding: 401 / 2 gives 200.
    EXPECT_EQ(texts(largeViewPlan(countdown, kSource, 30, area(600, 401))),
              (Strings{"2 Hrs, 5 Mns until  h30 [0,0,600,200]"}));

    LargeViewState alarmTime;
    alarmTime.trayTipMode = 0;
    alarmTime.tipRecord = 7;
    alarmTime.lastFoundRecord = 3;
    // Mode 0 takes the alarm line instead of the countdown and shows the tip record alone, so slot
    // 3 does not appear.
    EXPECT_EQ(texts(largeViewPlan(alarmTime, kSource, 30, area(600, 400))),
              (Strings{"10:00 on 24/12/2026 h30 [0,0,600,200]", "Presents h30 [0,200,600,400]"}));
    alarmTime.tipRecord = -1;
    // The map holds no text for slot -1, so this one comes from largeViewPlan itself.
    EXPECT_EQ(texts(largeViewPlan(alarmTime, kSource, 30, area(600, 400))),
              (Strings{"No alarms set! h30 [0,0,600,200]"}));
}

TEST(PreviewView, SmallFontShowsTimeAndShortDateOnly) {
    PreviewFacts facts;
    facts.timeText = "09:05:03";
    facts.longDate = "Sunday, December 20, 2026";
    facts.shortDate = "20/12/2026";
    facts.uptimeText = "1 Hrs";
    facts.alarmCount = 4;
    ViewPlan plan = previewViewPlan(facts, 20, area(200, 170, false));
    // These bands are only starting points, with right equal to left and bottom equal to top. The
    // date starts at 20 + 5 = 25, and the uptime and alarm count given above are left out.
    EXPECT_EQ(texts(plan), (Strings{"09:05:03 h20 [5,0,5,0]", "20/12/2026 h20 [5,25,5,25]"}));
    EXPECT_EQ(plan.texts[0].charWidth, 5);
    EXPECT_EQ(plan.texts[1].charWidth, 1);
    EXPECT_FALSE(plan.completesPreview);
}

TEST(PreviewView, LargeFontAddsUptimeAndCountAndAFullPaintTheLines) {
    // The two empty lines give no text but keep their places: the fifth line starts at 200 + 4 x
    // 23 = 292.
    char lines[kPreviewLineCount][kPreviewLineSize] = {"Life in days: 5", "Physical: x", "", "",
                                                       "Health: y"};
    PreviewFacts facts;
    facts.timeText = "09:05:03";
    facts.longDate = "Sunday, December 20, 2026";
    facts.shortDate = "20/12/2026";
    facts.uptimeText = "2 Dys, 3 Hrs";
    facts.alarmCount = 12;
    facts.alarmsEnabled = 0;
    facts.lines = lines;
    ViewPlan plan = previewViewPlan(facts, 24, area(400, 500, true));
    // Date font 12; lines 24 - 6 = 18 high, each 23 lower than the one before.
    EXPECT_EQ(texts(plan),
              (Strings{"09:05:03 h24 [5,0,5,0]", "Sunday, December 20, 2026 h12 [5,29,5,29]",
                       "Windows UpTime: 2 Dys, 3 Hrs h12 [5,46,5,46]",
                       "12 Alarms in DataBase, Alarms Disabled h12 [5,63,5,63]",
                       "Life in days: 5 h18 [5,200,5,200]", "Physical: x h18 [5,223,5,223]",
                       "Health: y h18 [5,292,5,292]"}));
    EXPECT_TRUE(plan.completesPreview);
    // Both conditions must hold: a partial paint with 3 and a full paint with 2 each give false.
    EXPECT_TRUE(previewNeedsBiorhythm(area(400, 500, true), 3));
    EXPECT_FALSE(previewNeedsBiorhythm(area(400, 500, false), 3));
    EXPECT_FALSE(previewNeedsBiorhythm(area(400, 500, true), 2));
}

// A large window: the day's lines start below the clock block instead of
// over it, and a line longer than the room left of the calendar ends in dots.
TEST(PreviewView, DayLinesStayBelowALargeClockBlockAndInsideTheArea) {
    char lines[kPreviewLineCount][kPreviewLineSize] = {"9:00 Dentist, then the long way home", "",
                                                       "", "", ""};
    PreviewFacts facts;
    facts.timeText = "09:05:03";
    facts.longDate = "Sunday, December 20, 2026";
    facts.uptimeText = "1 Hrs";
    facts.lines = lines;
    const ViewPlan plan = previewViewPlan(facts, 80, area(500, 600, true));
    // Four texts of the clock block and the one line that is not empty; the indexes below rely on
    // this, so the test stops here if the count differs.
    ASSERT_EQ(plan.texts.size(), 5u);
    const PlannedText& count = plan.texts[3];
    const PlannedText& line = plan.texts[4];
    EXPECT_EQ(line.band.top, 230) << "below the count line at " << count.band.top;
    EXPECT_EQ(line.fontHeight, 60);
    // width and charWidth come from the plan and leave room for 16 characters before the dots.
    EXPECT_EQ(fittedText(line.text.c_str(), line.width, line.charWidth), "9:00 Dentist, th...");
    // At 144 dpi the first line's place grows with the window.
    PaintArea big = area(500, 600, true);
    big.dpi = 144;
    // 200 x 144 / 96 = 300. With the 24-high font the clock block ends well above that, so it does
    // not push the line down.
    EXPECT_EQ(previewViewPlan(facts, 24, big).texts[4].band.top, 300);
}

// A reading lower than the one before counts as a wrap, and each wrap adds 2^32 ms, 4,294,967
// whole seconds. 9000 after 5000 is therefore no wrap, while 1000 after 9000 is the second.
TEST(SystemUptime, CountsWrapsOfTheMillisecondCounter) {
    UptimeCounter counter;
    EXPECT_EQ(uptimeFromTicks(&counter, 4000000000u), 4000000u);
    EXPECT_EQ(uptimeFromTicks(&counter, 4294966999u), 4294966u);
    // Wrapped once: 4,294,967 plus the new reading.
    EXPECT_EQ(uptimeFromTicks(&counter, 5000), 4294967u + 5u);
    EXPECT_EQ(uptimeFromTicks(&counter, 9000), 4294967u + 9u);
    EXPECT_EQ(uptimeFromTicks(&counter, 1000), 2u * 4294967u + 1u);

    resetFakePlatform();
    // Cleared so that a higher reading from an earlier call cannot make 61000 look like a wrap.
    uptimeSeconds = {};
    fake.ticks = 61000;
    EXPECT_EQ(systemUptime(), 61u);
}
