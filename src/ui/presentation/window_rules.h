#pragma once
// The main window's decisions without a window: which view shows what, where
// each child goes for a client size, which column widths a view uses, the
// status bar texts and the toolbar tooltips. The Win32 code in main_children
// applies them; native tests call them directly.
#include <cstddef>
#include <cstdint>

struct Settings;

// `currentView`
enum MainView : uint32_t {
    ViewNextAlarms = 0,
    ViewAll = 1,
    ViewDeleted = 2,
    ViewLarge = 3,
    ViewPreview = 4,
    ViewClock = 5,
};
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

// The width set a view's list uses: set 0 for view 0, set 4 for view 4, set
// 1/2 for every other view.
uint32_t* columnWidthsOf(Settings& s, uint32_t view);

struct LayoutRect {
    int x, y, width, height;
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

// The layout for a client area of width x height in a view, with or without
// the status bar; calendarWidth and calendarHeight are the month calendar's
// minimum size (used in view 4).
WindowLayout layoutWindow(int width, int height, uint32_t view, bool statusBar, int calendarWidth,
                          int calendarHeight);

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
};
// The bitmap resource of a toolbar command's image.
constexpr int toolbarBitmapOf(int command) { return 99 + command; }
// The tooltip of a toolbar button by command id; the toggle (3) reads by its
// state. Null for an id without a button.
const char* toolbarTooltip(int command, bool togglePressed);
