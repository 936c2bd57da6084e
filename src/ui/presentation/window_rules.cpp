/*
 * Works out positions, sizes and texts for the main window from plain numbers. Lengths given for
 * 96 dpi pass through scaleForDpi, while measured sizes such as the client width are taken as
 * pixels already. previewColumns is the shared rule for splitting the Preview view: layoutWindow
 * uses it to place the list and the clock area, and the paint code uses it for its picture, so a
 * change there moves both together.
 */
#include "ui/presentation/window_rules.h"

#include <algorithm>

#include "storage/settings.h"
#include "util/text.h"

// The pointer leads into s itself, so writing through it changes the settings, and it is valid
// only as long as s is.
uint32_t* columnWidthsOf(Settings& s, uint32_t view) {
    if (view == ViewNextAlarms) return s.columnWidthsView0;
    if (view == ViewPreview) return s.columnWidthsView4;
    return s.columnWidthsView12;
}

int columnWidthAtDpi(uint32_t stored, int dpi) {
    constexpr uint32_t kWidest = 10000;
    // Capped before the cast: a huge stored value could turn negative as an int or overflow when
    // multiplied by dpi.
    return scaleForDpi(static_cast<int>(std::min(stored, kWidest)), dpi);
}

uint32_t columnWidthAt96(int pixels, int dpi) {
    if (pixels <= 0 || dpi <= 0) return 0;
    // Adding half of dpi rounds to nearest, so widths survive the way there and back: 150 pixels
    // at 144 dpi are stored as 100, and columnWidthAtDpi makes 150 of that again.
    return static_cast<uint32_t>((pixels * 96 + dpi / 2) / dpi);
}

// At 96 dpi, a client of 1000 with a calendar of 200 leaves 800, so list and clock get 400 each. A
// client of 550 leaves 350, under the 400 needed, and the clock takes it all from x 0. An odd
// pixel goes to the clock.
PreviewColumns previewColumns(int clientWidth, int calendarWidth, int dpi) {
    PreviewColumns c{};
    const int beside = clientWidth - calendarWidth;
    // The list shares the room left of the calendar only when both halves
    // stay wide enough to read; otherwise the clock has it all.
    c.listVisible = beside >= 2 * scaleForDpi(200, dpi);
    c.listWidth = c.listVisible ? beside / 2 : 0;
    c.paintedLeft = c.listWidth;
    c.paintedWidth = beside - c.listWidth;
    return c;
}

WindowLayout layoutWindow(const LayoutInput& in) {
    WindowLayout layout{};
    const int third = in.width / 3;
    layout.statusParts[0] = third;
    layout.statusParts[1] = 2 * third;
    layout.statusParts[2] = -1;

    // Two widths are tracked: w for the list and painted for the text. Outside the Preview view
    // both are the full client width.
    int w = in.width;
    int painted = in.width;
    if (in.view == ViewPreview) {
        layout.placesPreview = true;
        const PreviewColumns columns = previewColumns(in.width, in.calendarWidth, in.dpi);
        const int calendarX = in.width - in.calendarWidth;
        const int top = in.toolbarHeight + kPaintedGap;
        layout.calendar = {calendarX, top, in.calendarWidth, in.calendarHeight};
        layout.sideList = {calendarX, top + in.calendarHeight + scaleForDpi(20, in.dpi),
                           in.calendarWidth, scaleForDpi(180, in.dpi)};
        layout.setsListVisibility = true;
        layout.listVisible = columns.listVisible;
        // A hidden list keeps the full width in its rectangle; listVisible is what takes it off
        // the screen.
        if (layout.listVisible) w = columns.listWidth;
        painted = columns.paintedWidth;
        layout.previewClock[0] = columns.paintedLeft;
        layout.previewClock[1] = 0;
        layout.previewClock[2] = calendarX;
        layout.previewClock[3] = in.calendarHeight;
    }
    const int below = in.statusBar ? in.statusBarHeight + 1 : 1;
    layout.list = {0, in.toolbarHeight, w, in.height - in.toolbarHeight - below};
    // The font follows the painted width in steps of two: 800 pixels give 2 * 25 = 50. It is
    // limited to the client height, and the outer max keeps it from going negative when painted
    // is.
    layout.fontSize = std::max(0, std::min(2 * (painted / 32), in.height));
    return layout;
}

ClientSize minimumClientSize(int viewListRight, int toolbarHeight, int statusBarHeight, int dpi) {
    // Room for the list's header and three rows under the toolbar.
    return {viewListRight + scaleForDpi(8, dpi),
            toolbarHeight + statusBarHeight + scaleForDpi(80, dpi)};
}

// lastButtonRight is in pixels already and is not scaled. With 300 at 144 dpi, the list starts at
// x 324 and is 180 wide.
LayoutRect viewListPlace(int lastButtonRight, int dpi) {
    // The height is the drop-down's open height.
    return {lastButtonRight + scaleForDpi(16, dpi), scaleForDpi(1, dpi), scaleForDpi(120, dpi),
            scaleForDpi(140, dpi)};
}

MenuPoint keyboardMenuPoint(bool hasRow, const LayoutRect& row, const LayoutRect& area) {
    const int bottom = row.y + row.height;
    // The row must lie wholly inside the area from top to bottom, edges included; a half-scrolled
    // row counts as unseen.
    const bool seen = hasRow && row.height > 0 && row.y >= area.y && bottom <= area.y + area.height;
    // A list scrolled sideways can put the row's left end outside the area, so the menu starts no
    // further left than the area does.
    if (seen) return {std::max(row.x, area.x), bottom};
    return {area.x, area.y};
}

void alarmCountStatusText(int32_t alarmCount, char* out, size_t size) {
    // Room for the longest 32-bit value, -2147483648, with its end mark.
    char number[12];
    formatDecimal(alarmCount, number, sizeof(number));
    // If the text does not fit, out is emptied rather than left with part of it.
    if (!joinText(out, size, number, " Alarms in DataBase") && size > 0) out[0] = '\0';
}

const char* alarmsEnabledStatusText(uint32_t alarmsEnabled) {
    return alarmsEnabled == 1 ? "Alarms Enabled" : "Alarms Disabled";
}

// The texts are literals, so the caller may keep the pointer and must not free it.
const char* toolbarTooltip(int command, bool togglePressed) {
    switch (command) {
        case CommandSaveAndClose:
            return "Save and Close";
        case CommandCancelAndClose:
            return "Cancel and Close";
        case CommandToggleAlarm:
            // Names what a click will do, not the present state: a pressed button offers to
            // disable.
            return togglePressed ? "Disable this Alarm" : "Enable this Alarm";
        case CommandAddAlarm:
            return "Add New Alarm";
        case CommandCopyAlarm:
            return "Copy This Alarm";
        case CommandDeleteAlarm:
            return "Delete This Alarm";
        case CommandTestAlarm:
            return "Test This Alarm";
        case CommandPreviousAlarm:
            return "Previous Alarm";
        case CommandNextAlarm:
            return "Next Alarm";
        case CommandGotoAlarm:
            return "Goto Alarm";
        case CommandSearchAlarm:
            return "Search for Alarm";
        case CommandHelp:
            return "Help!";
        case CommandSyncClock:
            return "Correct Clock With Time Server";
        case CommandSkipNext:
            return "Skip the Next Time";
        default:
            return nullptr;
    }
}
