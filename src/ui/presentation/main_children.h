#pragma once
// The main window's child windows and views: toolbar with the view list, the
// status bar, the alarm list, the Preview view's month calendar and side
// list, the shared tooltip window, and the layout, view and panel changes.
// The decisions are in window_rules.h; this file applies them.
#include <windows.h>

#include <cstdint>

#include "ui/presentation/biorhythm_rules.h"
#include "ui/presentation/view_paint_rules.h"  // kPaintedAreaTop

// Child ids.
constexpr int kMainToolbarId = 1;
constexpr int kStatusBarId = 60;
constexpr int kViewListId = 110;
constexpr int kSideListId = 2050;

// The children of app.mainWindow and their layout: one instance
// (mainChildren) owned by this module. UI thread.
struct MainChildren {
    // Null until createChildren.
    HWND toolbar = nullptr;
    HWND viewList = nullptr;  // child of the toolbar
    HWND statusBar = nullptr;
    HWND listView = nullptr;  // the alarm list
    HWND calendar = nullptr;  // the Preview view's month calendar
    HWND sideList = nullptr;
    HWND sharedTooltip = nullptr;  // the help tooltips of the editor and the options sheet
    HFONT listFont = nullptr;      // "Arial" 15 for both drop-down lists

    // Layout state, rebuilt at run time (read by the painted views).
    int fontSize = 0;                      // text height of the painted views
    SIZE calendarSize = {};                // the month calendar's minimum size
    RECT previewClockRect = {};            // what the clock tick repaints in view 4
    int paintedAreaTop = kPaintedAreaTop;  // where the painted views start, under the toolbar
    bool previewFullPaint = true;          // the next view-4 paint redraws everything
    char previewLines[kPreviewLineCount][kPreviewLineSize] = {};
};
extern MainChildren mainChildren;

// WM_CREATE: the tray icon, every child, timer 18.
void createChildren(HWND window);
// The dots per inch window is shown at (96 at 100%).
int windowDpi(HWND window);
// WM_DPICHANGED: the toolbar, fonts and layout at the window's new DPI, in the
// rectangle Windows suggests.
void onMainDpiChanged(HWND window, const RECT* suggested);
// WM_SIZE: places the children for a client area of width x height.
void layoutMainWindow(HWND window, int width, int height);
// Command 110 (the view list's selection changed).
void changeView(HWND window);
// Empties the list, shows what the view needs, applies its width set and
// asks the next clock tick for new rows.
void applyView(HWND window);
// Command 2050 (the side list's selection changed).
void changeSidePanel();
// The Preview side panel. Runs with DatabaseBusy held and releases it.
void refreshPreviewPanel();
// Timer 18: refreshes the side panel unless the database is busy.
void onPreviewRefreshTimer();
void updateMainStatusBar();
// Shows text in the status bar's first part for a few seconds, in place of
// the alarm count (e.g. why a command did nothing).
void showStatusNote(const char* text);
// Where the context menu opens from the keyboard (Shift+F10, the Menu key):
// at the focused row of the list, or at the top left of the view.
POINT keyboardMenuAnchor(HWND window);
// WM_SHOWWINDOW.
void onShowWindow(HWND window);
// Commands 2060 (reset to default) and 2061 (show all).
void resetColumnWidths(HWND window);
void showAllColumns(HWND window);
// Commands 2017 and 2018, and their start-up state.
void setTransparency(HWND window, bool on);
void setOnTop(HWND window);
// The list's current column widths into the width set of the current view
// (views with a list only).
void storeColumnWidths();
// Stores the window placement in the settings, and the column widths.
void savePlacement();

// The slot of the list's focused row: in view 2 the number in column 0 is the
// slot, elsewhere the 1-based position among the alarms. -1 when no row has
// the focus, the row is an explanatory one or no record matches.
int32_t selectedAlarm();
// The selected alarm comes back by itself ("Repeat Every", "Selected Days"),
// so "Skip Next" applies to it. False while another thread holds the database.
bool selectedAlarmRepeats();
// selectedAlarm, and without one the status bar says that an alarm must be
// selected first.
int32_t selectedAlarmOrNote();
// WM_NOTIFY of app.mainWindow, except the column-click sort.
void onMainNotify(HWND window, const NMHDR* header);

// Registers text as the tooltip of a control of dialog on the shared tooltip
// window; a new text replaces the old one.
void addTooltip(HWND dialog, int controlId, const char* text);
// Makes the tooltip addTooltip uses, owned by owner, unless it exists: after
// the main window's first paint, or at an addTooltip that comes before it.
void createSharedTooltip(HWND owner);
// A flat toolbar with tooltips for parent, its images of the size for the
// parent's DPI (16 x 16, or 32 x 32 from 150% on).
HWND createFlatToolbar(HWND parent, int id);
// The buttons of the commands in order, 0 a separator; checkCommand's button
// is a check button. Each image is the command's own bitmap at that size.
void addToolbarButtons(HWND toolbar, const int* commands, size_t count, int checkCommand = -1);
// The tooltip request of a toolbar button (TTN_GETDISPINFO, A or W). True
// when the notification was one.
bool answerToolbarTooltip(const NMHDR* header, bool togglePressed);
