#pragma once
// The main window's decisions without a window: which view shows what, where
// each child goes for a client size, which column widths a view uses, the
// status bar texts and the toolbar tooltips. The Win32 code in main_children
// applies them; native tests call them directly.
#include <cstddef>
#include <cstdint>

#include "storage/settings.h"

// The names of the views (MainView), in the view list's order.
constexpr uint32_t kViewCount = 6;
inline constexpr const char* kViewNames[kViewCount] = {
    "Next Alarms", "View All", "View Deleted", "Large", "Preview", "Clock",
};

// `sidePanelMode`, chosen in the side list of the Preview view.
enum SidePanelMode : uint32_t {
    PanelNextAlarms = 0,
    PanelImportantOnly = 1,
    PanelOnThisDay = 2,
    PanelBioRhythms = 3,
};
constexpr uint32_t kSidePanelCount = 4;
inline constexpr const char* kSidePanelNames[kSidePanelCount] = {
    "Next Alarms",
    "Important Only",
    "On this day",
    "Bio Rhythms",
};

// Views 3 ("Large") and 5 ("Clock") are painted and have no list.
constexpr bool viewHasList(uint32_t view) { return view != ViewLarge && view != ViewClock; }

// The list's columns, with their headers.
constexpr int kListColumns = 8;
inline constexpr const char* kColumnHeaders[kListColumns] = {
    "No.", "Action", "Time", "Date", "Text", "Type", "Status", "File",
};

// Column widths are kept as at 96 dpi: the list's width at dpi, and back.
// A stored width beyond any screen (a damaged settings file) is capped.
int columnWidthAtDpi(uint32_t stored, int dpi);
uint32_t columnWidthAt96(int pixels, int dpi);

// The width set a view's list uses: set 0 for view 0, set 4 for view 4, set
// 1/2 for every other view.
uint32_t* columnWidthsOf(Settings& s, uint32_t view);

struct LayoutRect {
    int x, y, width, height;
};

// A length given for 96 dots per inch (100%) at dpi, rounded to the nearest pixel.
constexpr int scaleForDpi(int length, int dpi) {
    return length >= 0 ? (length * dpi + 48) / 96 : -((-length * dpi + 48) / 96);
}

// The Preview view's columns from left to right: the list (when there is room
// for it beside a readable clock), the painted clock, date and day lines, and
// the month calendar at the right edge. Nothing painted lies under the calendar.
struct PreviewColumns {
    bool listVisible;
    int listWidth;
    int paintedLeft;
    int paintedWidth;  // may be 0 or less in a window narrower than the calendar
};
PreviewColumns previewColumns(int clientWidth, int calendarWidth, int dpi);

// What the layout is computed from: the client area, the view, the children's
// own heights and the window's dots per inch.
struct LayoutInput {
    int width = 0;
    int height = 0;
    uint32_t view = 0;
    bool statusBar = false;
    int calendarWidth = 0;  // the month calendar's minimum size (view 4)
    int calendarHeight = 0;
    int toolbarHeight = 27;  // the list starts here
    int statusBarHeight = 22;
    int dpi = 96;
};

struct WindowLayout {
    int statusParts[3];  // right edges; the last is -1 (the window's edge)
    // Views other than 4 leave the list's visibility to the view itself.
    bool setsListVisibility;
    bool listVisible;
    LayoutRect list;
    // View 4 only: the calendar in its minimum size at the right, the side
    // list under it.
    bool placesPreview;
    LayoutRect calendar;
    LayoutRect sideList;
    // Left, top, right, bottom of the area the clock tick repaints in view 4.
    int previewClock[4];
    int fontSize;  // text height of the painted views
};

WindowLayout layoutWindow(const LayoutInput& input);

// The painted views start this far below the toolbar.
constexpr int kPaintedGap = 3;

// The smallest client area that keeps the toolbar with the view list after
// its last button (viewListRight) and a few rows of the list whole.
struct ClientSize {
    int width, height;
};
ClientSize minimumClientSize(int viewListRight, int toolbarHeight, int statusBarHeight, int dpi);

// Where the view list goes in the toolbar: after its last button.
LayoutRect viewListPlace(int lastButtonRight, int dpi);

// Where a context menu opened from the keyboard appears: under the left end of
// the focused row when it can be seen in the list, else at the top left of
// area (the list or the painted view), all in screen coordinates.
struct MenuPoint {
    int x, y;
};
MenuPoint keyboardMenuPoint(bool hasRow, const LayoutRect& row, const LayoutRect& area);

// Status bar part 0: "<n> Alarms in DataBase". Part 2: "Alarms Enabled" or
// "Alarms Disabled" (any value but 1 is disabled).
void alarmCountStatusText(int32_t alarmCount, char* out, size_t size);
const char* alarmsEnabledStatusText(uint32_t alarmsEnabled);

// Toolbar commands shared by the main window and the alarm editor.
enum ToolbarCommand : int {
    CommandSaveAndClose = 1,
    CommandCancelAndClose = 2,
    CommandToggleAlarm = 3,
    CommandAddAlarm = 4,
    CommandCopyAlarm = 5,
    CommandDeleteAlarm = 6,
    CommandTestAlarm = 7,
    CommandPreviousAlarm = 8,
    CommandNextAlarm = 9,
    CommandGotoAlarm = 10,
    CommandSearchAlarm = 11,
    CommandHelp = 12,
    CommandSyncClock = 13,
    CommandSkipNext = 14,  // the editor's: the alarm's time to the occurrence after its next
};
// The bitmap resource of a toolbar command's image: the 16 x 16 set (100-112),
// or from 150% (144 dpi) on the 32 x 32 set (200-212).
constexpr int toolbarBitmapOf(int command) { return 99 + command; }
constexpr int toolbarBitmapOf(int command, int dpi) {
    return dpi >= 144 ? 199 + command : toolbarBitmapOf(command);
}
constexpr int toolbarImageSize(int dpi) { return dpi >= 144 ? 32 : 16; }
// The tooltip of a toolbar button by command id; the toggle (3) reads by its
// state. Null for an id without a button.
const char* toolbarTooltip(int command, bool togglePressed);
