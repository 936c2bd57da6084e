#pragma once
// What the painted views 3 ("Large"), 4 ("Preview") and 5 ("Clock") draw: the
// area, and each text with its font height and place. The window code only
// carries these plans out, so the decisions are tested without a window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/presentation/biorhythm_rules.h"

constexpr int kPaintedAreaTop = 30;  // below the toolbar

struct PaintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The off-screen picture: its size and where it is copied to (x, 30).
struct PaintArea {
    int destinationX = 0;
    int width = 0;
    int height = 0;
    bool fullPaint = true;  // view 4: the whole area; otherwise only the clock block
    int dpi = 96;           // the window's dots per inch
};

// clientWidth/Height: the window's client area; calendar: the month
// calendar's size; repaintBottom: the bottom of the region Windows asks to be
// repainted; clockBottom: the bottom of the preview's clock rectangle.
// previewFullPaint is the flag of view 4, set here when the repaint reaches
// further than the clock block.
// View 4 paints only left of the calendar (previewColumns).
PaintArea paintArea(int view, int clientWidth, int clientHeight, int calendarWidth,
                    int calendarHeight, int repaintBottom, int clockBottom, bool* previewFullPaint,
                    int dpi = 96);

enum class TextPlacement {
    CentredInBand,  // centred both ways in band, one line
    TopCentred,     // centred horizontally at the top of band, one line
    At,             // at (band.left, band.top); fitted to width when charWidth > 0
};

struct PlannedText {
    TextPlacement placement = TextPlacement::At;
    int fontHeight = 0;
    PaintRect band;
    // At: drawFittedText's character width and the width the text is fitted
    // to; a charWidth of 0 draws the text as it is.
    int charWidth = 0;
    int width = 0;
    std::string text;
};

struct ViewPlan {
    std::vector<PlannedText> texts;
    bool completesPreview = false;  // a complete view-4 paint: clears previewFullPaint
};

// The text drawFittedText draws: the text, or when it has more characters than
// width / charWidth only that many followed by "...".
std::string fittedText(const char* text, int width, int charWidth);

// Where view 3's texts come from; the window code plugs in the scheduler's.
struct AlarmTextSource {
    // countdownText: true when the alarm's description is to follow.
    bool (*countdown)(int32_t slot, char* out, size_t size);
    // formatAlarmLine without the text.
    void (*alarmLine)(int32_t slot, char* out, size_t size);
    // The alarm's alarmText.
    void (*alarmText)(int32_t slot, char* out, size_t size);
};

struct LargeViewState {
    bool paused = false;
    uint32_t trayTipMode = 0;
    uint32_t alarmsEnabled = 1;
    int32_t tipRecord = -1;
    int32_t lastFoundRecord = -1;
};

ViewPlan largeViewPlan(const LargeViewState& state, const AlarmTextSource& source, int fontSize,
                       const PaintArea& area);

// Current time and long date as the user's locale writes them.
ViewPlan clockViewPlan(const char* timeText, const char* longDate, int fontSize,
                       const PaintArea& area);

struct PreviewFacts {
    const char* timeText = "";
    const char* longDate = "";
    const char* shortDate = "";
    const char* uptimeText = "";  // formatDuration of the uptime, all units
    int32_t alarmCount = 0;
    uint32_t alarmsEnabled = 1;
    const char (*lines)[kPreviewLineSize] = nullptr;  // previewLines 0..4
};

// Whether this paint of view 4 must first write the biorhythm lines.
bool previewNeedsBiorhythm(const PaintArea& area, uint32_t sidePanelMode);

ViewPlan previewViewPlan(const PreviewFacts& facts, int fontSize, const PaintArea& area);

// Seconds since the system started from the 32-bit millisecond counter,
// counting the wraps seen while the program runs.
struct UptimeCounter {
    uint32_t lastReading = 0;  // ticks / 1000
    uint32_t wraps = 0;
};
uint64_t uptimeFromTicks(UptimeCounter* counter, uint32_t ticks);
extern UptimeCounter uptimeSeconds;  // this run's counter
// The same with the platform's tick count and the counter of this run.
uint64_t systemUptime();
