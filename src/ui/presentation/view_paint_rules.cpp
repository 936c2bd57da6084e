/*
 * Decides what the painted views show and where, without touching a window. paintArea fixes the
 * size of the picture and, for the preview, whether all of it or just the clock block is due. One
 * of the three plan functions then turns texts and font size into a ViewPlan, adding its entries
 * through addText. The uptime part stands apart: it keeps a counter between calls to extend the
 * 32-bit tick count past its wraps.
 */
#include "ui/presentation/view_paint_rules.h"

#include <algorithm>

#include "platform/clock.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"

namespace {

constexpr size_t kTextSize = 600;
// A wrap is really 4294967.296 seconds, so the uptime falls about 0.3 seconds behind with each
// one, roughly every 49.7 days.
constexpr uint64_t kSecondsPerWrap = 4294967;  // 2^32 ms in whole seconds

// Empty texts get no entry, so a plan can be shorter than the list of calls. Places don't shift,
// as the callers work out the bands themselves. A C string passed in must not be null, since it
// becomes a std::string.
void addText(ViewPlan* plan, TextPlacement placement, int fontHeight, PaintRect band,
             std::string text, int charWidth = 0, int width = 0) {
    if (text.empty()) return;
    PlannedText t;
    t.placement = placement;
    t.fontHeight = fontHeight;
    t.band = band;
    t.charWidth = charWidth;
    t.width = width;
    t.text = std::move(text);
    plan->texts.push_back(std::move(t));
}

PaintRect at(int x, int y) { return {x, y, x, y}; }

}  // namespace

// Only the preview changes the flag or narrows the area; the other views return the full client
// size with fullPaint left true.
PaintArea paintArea(int view, int clientWidth, int clientHeight, int calendarWidth,
                    int calendarHeight, int repaintBottom, int clockBottom, bool* previewFullPaint,
                    int dpi) {
    PaintArea area;
    area.width = clientWidth;
    area.height = clientHeight;
    area.dpi = dpi;
    if (view != ViewPreview) return area;
    // Left of the calendar only, beside the list when it is shown.
    const PreviewColumns columns = previewColumns(clientWidth, calendarWidth, dpi);
    area.destinationX = columns.paintedLeft;
    area.width = columns.paintedWidth;
    // Any difference counts, smaller or larger. With a clock bottom of 160, a repaint ending at
    // 160 leaves the flag alone and one ending at 500 sets it. It is never cleared here, so an
    // unfinished full paint stays due.
    if (repaintBottom != clockBottom) *previewFullPaint = true;
    area.fullPaint = *previewFullPaint;
    if (!area.fullPaint) area.height = calendarHeight;
    return area;
}

// A null text counts as empty. The dots come on top of the characters that fit, so the result can
// be three longer than the limit, and a width of 0 turns any text into just the dots.
std::string fittedText(const char* text, int width, int charWidth) {
    std::string s = text ? text : "";
    if (charWidth <= 0) return s;
    int fits = width > 0 ? width / charWidth : 0;
    if (s.size() > static_cast<size_t>(fits)) s = s.substr(0, static_cast<size_t>(fits)) + "...";
    return s;
}

// The cases are tried in order: paused beats the countdown mode, which beats the check for no
// alarm. So in countdown mode a tipRecord of -1 does reach source.countdown.
ViewPlan largeViewPlan(const LargeViewState& state, const AlarmTextSource& source, int fontSize,
                       const PaintArea& area) {
    char a[kTextSize] = "";
    char b[kTextSize] = "";
    char c[kTextSize] = "";
    char d[kTextSize] = "";
    bool twoAlarms = false;
    if (state.paused) {
        copyText("Alarms Paused", a);
    } else if (state.trayTipMode == TipCountdown) {
        // The second pair is asked for only when it is another alarm and alarms are on; if its
        // countdown returns false, c is not shown and the view keeps two bands.
        if (state.lastFoundRecord != state.tipRecord && state.alarmsEnabled == 1) {
            if (source.countdown(state.lastFoundRecord, c, sizeof c)) {
                source.alarmText(state.lastFoundRecord, d, sizeof d);
                twoAlarms = true;
            }
        }
        if (source.countdown(state.tipRecord, a, sizeof a))
            source.alarmText(state.tipRecord, b, sizeof b);
        else
            copyText(a, b);
    } else if (state.tipRecord < 0) {
        // No alarm to show: the tray's words, not the time of slot -1.
        copyText("No alarms set!", a);
    } else {
        source.alarmLine(state.tipRecord, a, sizeof a);
        source.alarmText(state.tipRecord, b, sizeof b);
    }

    ViewPlan plan;
    // A height of 400 gives four bands of 100 or two of 200. Pixels lost in the division stay
    // blank at the bottom.
    int band = area.height / (twoAlarms ? 4 : 2);
    auto bandAt = [&](int i) { return PaintRect{0, i * band, area.width, (i + 1) * band}; };
    addText(&plan, TextPlacement::CentredInBand, fontSize, bandAt(0), a);
    if (state.alarmsEnabled == 1) {
        addText(&plan, TextPlacement::CentredInBand, fontSize, bandAt(1), b);
        if (twoAlarms) {
            addText(&plan, TextPlacement::CentredInBand, fontSize, bandAt(2), c);
            addText(&plan, TextPlacement::CentredInBand, fontSize, bandAt(3), d);
        }
    }
    return plan;
}

// With a fontSize of 40, a height of 300 is above 200: the time is 80 high from the top and the
// date 40 high from y 150. At a height of 200 the date is dropped and the time is 120 high.
ViewPlan clockViewPlan(const char* timeText, const char* longDate, int fontSize,
                       const PaintArea& area) {
    ViewPlan plan;
    if (area.height > 5 * fontSize) {
        int half = area.height / 2;
        addText(&plan, TextPlacement::TopCentred, 2 * fontSize, {0, 0, area.width, half}, timeText);
        addText(&plan, TextPlacement::TopCentred, fontSize, {0, half, area.width, area.height},
                longDate);
    } else {
        addText(&plan, TextPlacement::TopCentred, 3 * fontSize, {0, 0, area.width, area.height},
                timeText);
    }
    return plan;
}

bool previewNeedsBiorhythm(const PaintArea& area, uint32_t sidePanelMode) {
    return area.fullPaint && sidePanelMode == 3;
}

// y moves down past each row. With a fontSize of 40 the date is 20 high at y 45, the uptime is at
// 70 and the count at 95; with 20 or less, the short date is the last row of the clock block.
ViewPlan previewViewPlan(const PreviewFacts& facts, int fontSize, const PaintArea& area) {
    ViewPlan plan;
    addText(&plan, TextPlacement::At, fontSize, at(5, 0), facts.timeText, 5, area.width);

    int y = fontSize + 5;
    bool large = fontSize > 20;
    int dateHeight = large ? fontSize / 2 : fontSize;
    const char* date = large ? facts.longDate : facts.shortDate;
    // A character width of 1 allows one character per pixel, so the date is cut only in a very
    // narrow area.
    addText(&plan, TextPlacement::At, dateHeight, at(5, y), date, 1, area.width);
    y += dateHeight + 5;

    if (large) {
        addText(&plan, TextPlacement::At, dateHeight, at(5, y),
                std::string("Windows UpTime: ") + facts.uptimeText);
        y += dateHeight + 5;
        char count[16];
        formatDecimal(facts.alarmCount, count, sizeof count);
        std::string line = std::string(count) + " Alarms in DataBase";
        if (facts.alarmsEnabled == 0) line += ", Alarms Disabled";
        addText(&plan, TextPlacement::At, dateHeight, at(5, y), line);
    }

    y += dateHeight + 5;
    if (area.fullPaint) {
        int lineHeight = fontSize - fontSize / 4;
        // Below the clock block, and cut with dots where Arial's characters
        // (about half as wide as high) would run into the calendar.
        const int top = std::max(scaleForDpi(200, area.dpi), y + 10);
        const int charWidth = std::max(5, lineHeight / 2);
        for (size_t i = 0; facts.lines && i < kPreviewLineCount; ++i) {
            int lineY = top + static_cast<int>(i) * (lineHeight + 5);
            // The 5 pixels taken off the width are the left margin the lines start at.
            addText(&plan, TextPlacement::At, lineHeight, at(5, lineY), facts.lines[i], charWidth,
                    area.width - 5);
        }
        // Set even when facts.lines is null, so a preview without day lines also counts as
        // complete.
        plan.completesPreview = true;
    }
    return plan;
}

// A reading below the last one means the tick count wrapped: after 4294960, a reading of 3 gives 3
// + 4294967 = 4294970. At least one call is needed between two wraps, or one goes uncounted.
uint64_t uptimeFromTicks(UptimeCounter* counter, uint32_t ticks) {
    uint32_t reading = ticks / 1000;
    if (reading < counter->lastReading) ++counter->wraps;
    counter->lastReading = reading;
    return reading + kSecondsPerWrap * counter->wraps;
}

// Starts from zero with the program, so wraps before that are unknown: started 60 days after the
// system, it shows about 10 days.
UptimeCounter uptimeSeconds;

uint64_t systemUptime() { return uptimeFromTicks(&uptimeSeconds, platformTickCount()); }
