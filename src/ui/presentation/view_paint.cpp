/*
 * Paints the large, clock and preview views of the main window. paintView has paintArea size the
 * picture, planFor gathers the live facts of the current view and turns them into a plan, and
 * drawPlanned carries that plan out in a memory bitmap that is copied to the window at the end.
 * Alarm texts are fetched through three callbacks, so the planning code needs no database.
 * mainChildren.previewFullPaint links one paint to the next: once set, it stays set until a
 * preview paint has drawn everything.
 */
#include "ui/presentation/view_paint.h"

#include <string>

#include "platform/clock.h"
#include "platform/locale.h"
#include "schedule/alarm_list.h"
#include "schedule/alarm_scan.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/presentation/biorhythm_rules.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/view_paint_rules.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"

namespace {

constexpr size_t kTextSize = 600;

// A paint never waits for the database (DatabaseHold::takeNow): a worker
// thread holding it gets the same words the countdown uses meanwhile.
bool paintCountdown(int32_t slot, char* out, size_t size) {
    if (size) out[0] = 0;  // left as it is when the alarm's time has passed
    return countdownText(slot, out, size);
}

// Takes its own hold, apart from the one in paintAlarmText, so within one paint the line can
// succeed while the text comes back empty, or the other way round.
void paintAlarmLine(int32_t slot, char* out, size_t size) {
    DatabaseHold hold = DatabaseHold::takeNow();
    if (!hold) {
        copyText("Alarms Being Modified", out, size);
        return;
    }
    formatAlarmLine(slot, false, out, size);
}

// Empties out first, so a missing alarm, a busy database or a closed record file gives an empty
// text, which addText then leaves out of the plan.
void paintAlarmText(int32_t slot, char* out, size_t size) {
    if (size) out[0] = 0;
    if (slot < 0) return;
    DatabaseHold hold = DatabaseHold::takeNow();
    // The order of the tests matters: recordFile is looked at and read only once the hold has been
    // taken.
    if (hold && recordFile.file != kNoFile) readText(slot, FieldAlarmText, out, size);
}

// Filled by position, so the order must stay that of AlarmTextSource: the last two have the same
// signature, and swapping them would still compile.
constexpr AlarmTextSource kAlarmTexts = {paintCountdown, paintAlarmLine, paintAlarmText};

// The time and date buffers live only until the return. That is enough because the plan keeps its
// own std::string copies.
ViewPlan planFor(const PaintArea& area) {
    switch (settings.currentView) {
        case ViewLarge: {
            LargeViewState state;
            state.paused = scheduler.paused;
            state.trayTipMode = settings.trayTipMode;
            state.alarmsEnabled = settings.alarmsEnabled;
            state.tipRecord = scheduler.tipRecord;
            state.lastFoundRecord = scheduler.lastFoundRecord;
            return largeViewPlan(state, kAlarmTexts, mainChildren.fontSize, area);
        }
        case ViewClock: {
            CivilTime now = platformLocalTime();
            char time[kTextSize];
            char date[kTextSize];
            platformFormatUserTime(now, time, sizeof time);
            platformFormatLongDate(now, date, sizeof date);
            return clockViewPlan(time, date, mainChildren.fontSize, area);
        }
        default: {
            // Must run before previewViewPlan, which reads previewLines through facts.lines. In
            // other panel modes, or when only the clock block is painted, the lines stay as they
            // were.
            if (previewNeedsBiorhythm(area, settings.sidePanelMode))
                biorhythmLines(settings.birthDate, localNowValue(), mainChildren.previewLines);
            CivilTime now = platformLocalTime();
            char time[kTextSize];
            char longDate[kTextSize];
            char shortDate[kTextSize];
            char uptime[kTextSize];
            platformFormatUserTime(now, time, sizeof time);
            platformFormatLongDate(now, longDate, sizeof longDate);
            platformFormatShortDate(now, shortDate, sizeof shortDate);
            formatDuration(systemUptime(), false, uptime, sizeof uptime);
            PreviewFacts facts;
            facts.timeText = time;
            facts.longDate = longDate;
            facts.shortDate = shortDate;
            facts.uptimeText = uptime;
            facts.alarmCount = scheduler.alarmCount;
            facts.alarmsEnabled = settings.alarmsEnabled;
            facts.lines = mainChildren.previewLines;
            return previewViewPlan(facts, mainChildren.fontSize, area);
        }
    }
}

// Expects the background and text colours to be set on the device already; it changes only the
// font and puts the old one back.
void drawPlanned(HDC device, const PlannedText& text) {
    // "Arial", default weight and character set, made for this text and freed.
    HFONT font = CreateFontA(text.fontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    HGDIOBJ previous = SelectObject(device, font);
    RECT band = {text.band.left, text.band.top, text.band.right, text.band.bottom};
    switch (text.placement) {
        case TextPlacement::CentredInBand:
            DrawTextA(device, text.text.c_str(), -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            break;
        case TextPlacement::TopCentred:
            DrawTextA(device, text.text.c_str(), -1, &band, DT_CENTER | DT_TOP | DT_SINGLELINE);
            break;
        case TextPlacement::At:
            if (text.charWidth > 0) {
                drawFittedText(device, band.left, band.top, text.charWidth, text.text.c_str(),
                               text.width);
            } else {
                TextOutA(device, band.left, band.top, text.text.c_str(),
                         static_cast<int>(text.text.size()));
            }
            break;
    }
    // A font must not be deleted while it is selected into a device context, so the previous one
    // goes back first.
    SelectObject(device, previous);
    DeleteObject(font);
}

}  // namespace

// The limit counts characters, not measured pixels: with width 100 and charWidth 5, a text of 30
// characters is drawn as its first 20 and three dots.
void drawFittedText(HDC device, int x, int y, int charWidth, const char* text, int width) {
    std::string shown = fittedText(text, width, charWidth);
    TextOutA(device, x, y, shown.c_str(), static_cast<int>(shown.size()));
}

// BeginPaint and EndPaint must stay paired on every path, also when there is nothing to draw:
// BeginPaint marks the region as painted, and without it Windows would keep sending WM_PAINT.
void paintView(HWND window) {
    PAINTSTRUCT paint;
    HDC device = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // May set previewFullPaint through the pointer, so the flag is settled before planFor looks at
    // area.fullPaint.
    PaintArea area = paintArea(static_cast<int>(settings.currentView), client.right, client.bottom,
                               mainChildren.calendarSize.cx, mainChildren.calendarSize.cy,
                               paint.rcPaint.bottom, mainChildren.previewClockRect.bottom,
                               &mainChildren.previewFullPaint, windowDpi(window));
    // In the preview, a window no wider than the calendar leaves a width of 0 or less. Drawing is
    // then skipped and the flag is kept, so the full picture is still due at the next paint.
    if (area.width > 0 && area.height > 0) {
        HDC picture = CreateCompatibleDC(device);
        // Made from the window's device, not from picture: a new memory device holds a monochrome
        // bitmap, and one compatible with it would have no colours.
        HBITMAP bitmap = CreateCompatibleBitmap(device, area.width, area.height);
        HGDIOBJ previousBitmap = SelectObject(picture, bitmap);
        RECT whole = {0, 0, area.width, area.height};
        // A new bitmap has undefined contents, so the whole of it is filled before any text goes
        // on.
        FillRect(picture, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkColor(picture, RGB(255, 255, 255));
        SetTextColor(picture, RGB(0, 0, 0));

        ViewPlan plan = planFor(area);
        for (const PlannedText& text : plan.texts) drawPlanned(picture, text);
        // Cleared only after the texts are drawn; from then on a repaint that ends at the clock's
        // bottom edge can do with the clock block alone.
        if (plan.completesPreview) mainChildren.previewFullPaint = false;

        BitBlt(device, area.destinationX, mainChildren.paintedAreaTop, area.width, area.height,
               picture, 0, 0, SRCCOPY);
        // The bitmap has to leave the device before it can be deleted.
        SelectObject(picture, previousBitmap);
        DeleteObject(bitmap);
        DeleteDC(picture);
    }
    EndPaint(window, &paint);
}
