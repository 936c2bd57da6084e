// Main window layout, width sets, status texts and toolbar tooltips, and the
// entries of the tray and context menus in each state.
#include "ui/presentation/window_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/settings.h"
#include "ui/presentation/menu_rules.h"

namespace {

// Tests that leave out the last two arguments get a 27-pixel toolbar at 96 dpi, so the expected
// pixel values below rest on those two numbers.
WindowLayout layoutFor(int width, int height, uint32_t view, bool statusBar, int calendarWidth,
                       int calendarHeight, int toolbarHeight = 27, int dpi = 96) {
    LayoutInput in;
    in.width = width;
    in.height = height;
    in.view = view;
    in.statusBar = statusBar;
    in.calendarWidth = calendarWidth;
    in.calendarHeight = calendarHeight;
    in.toolbarHeight = toolbarHeight;
    in.dpi = dpi;
    return layoutWindow(in);
}

TEST(LayoutWindow, StatusPartsAreThirdsOfTheWidth) {
    const WindowLayout l = layoutFor(800, 600, ViewNextAlarms, true, 180, 160);
    // 800 / 3 drops its fraction to give 266, and the second edge is twice that, 532, not 800 * 2
    // / 3 = 533. The values are right edges; -1 tells a Win32 status bar to run its last part to
    // the window's border.
    EXPECT_EQ(l.statusParts[0], 266);
    EXPECT_EQ(l.statusParts[1], 532);
    EXPECT_EQ(l.statusParts[2], -1);
}

TEST(LayoutWindow, ListHeightLeavesRoomForTheStatusBarOnlyWhenItIsShown) {
    // 300 less the toolbar's 27 leaves 273, and the list stops one pixel short of that, at 272. A
    // shown status bar takes another 22, which gives 250.
    EXPECT_EQ(layoutFor(500, 300, ViewAll, true, 0, 0).list.height, 250);
    EXPECT_EQ(layoutFor(500, 300, ViewAll, false, 0, 0).list.height, 272);
    const WindowLayout l = layoutFor(500, 300, ViewAll, true, 0, 0);
    EXPECT_EQ(l.list.x, 0);
    EXPECT_EQ(l.list.y, 27);
    EXPECT_EQ(l.list.width, 500);
    EXPECT_FALSE(l.setsListVisibility) << "the list view's visibility belongs to the view";
    EXPECT_FALSE(l.placesPreview);
    // A taller toolbar (high DPI) moves the list down and keeps its bottom.
    const WindowLayout tall = layoutFor(500, 300, ViewAll, true, 0, 0, 40);
    // The bottom edge stays at 27 + 250 = 277, so the 13 extra toolbar pixels come out of the
    // list's height, which falls to 237.
    EXPECT_EQ(tall.list.y, 40);
    EXPECT_EQ(tall.list.y + tall.list.height, l.list.y + l.list.height);
}

TEST(LayoutWindow, PreviewOfAWideWindowSharesTheRoomLeftOfTheCalendarWithTheList) {
    // The calendar takes the right 180 of 800 pixels and starts at 620; the list and the clock
    // share the rest, 310 each. The calendar's top is 3 below the toolbar, and the side list
    // starts 20 below the calendar's bottom: 30 + 160 + 20 = 210.
    const WindowLayout l = layoutFor(800, 600, ViewPreview, true, 180, 160);
    EXPECT_TRUE(l.setsListVisibility);
    EXPECT_TRUE(l.listVisible);
    EXPECT_EQ(l.list.width, 310);
    EXPECT_EQ(l.fontSize, 18);
    EXPECT_EQ(l.calendar.x, 620);
    EXPECT_EQ(l.calendar.y, 30);
    EXPECT_EQ(l.calendar.width, 180);
    EXPECT_EQ(l.calendar.height, 160);
    EXPECT_EQ(l.sideList.x, 620);
    EXPECT_EQ(l.sideList.y, 210);
    EXPECT_EQ(l.sideList.width, 180);
    EXPECT_EQ(l.sideList.height, 180);
    // Left, top, right and bottom: the clock starts where the list ends and stops where the
    // calendar begins. The four ints are compared as one block, so a failure does not tell which
    // of them differs.
    const int clock[4] = {310, 0, 620, 160};
    EXPECT_EQ(std::memcmp(l.previewClock, clock, sizeof(clock)), 0);
}

TEST(LayoutWindow, PreviewOfANarrowWindowHidesTheListAndPaintsFromTheLeftEdge) {
    // 400 - 180 leaves 220. Half of that, 110, is less than the 200 pixels the list and the clock
    // each need at 96 dpi, so the clock takes the full 220.
    const WindowLayout l = layoutFor(400, 300, ViewPreview, false, 180, 160);
    // Set even though the list is hidden: this flag says that the layout decides the visibility,
    // and listVisible says what it decided.
    EXPECT_TRUE(l.setsListVisibility);
    EXPECT_FALSE(l.listVisible);
    EXPECT_EQ(l.previewClock[0], 0);
    EXPECT_EQ(l.previewClock[2], 220);
    EXPECT_EQ(l.fontSize, 12) << "sized for the 220 pixels left of the calendar";
}

// Nothing painted may lie under the calendar, and the list appears only when
// both it and the clock get a readable width; at 144 dpi everything is half
// as large again.
TEST(PreviewColumns, PaintedAreaEndsAtTheCalendar) {
    // Each column needs 200 pixels at 96 dpi. 625 - 225 = 400 halves to exactly 200, while 624
    // leaves 399 and the clock takes it whole. At 144 dpi the need grows to 300: 800 - 338 = 462
    // would give only 231 each, and 1000 - 338 = 662 gives 331.
    struct Case {
        int width, calendar, dpi;
        bool list;
        int listWidth, paintedLeft, paintedWidth;
    } cases[] = {
        {504, 225, 96, false, 0, 0, 279},  // the default window
        {800, 180, 96, true, 310, 310, 310},
        {625, 225, 96, true, 200, 200, 200},  // just wide enough for both
        {624, 225, 96, false, 0, 0, 399},
        {800, 338, 144, false, 0, 0, 462},  // the same window at 150%
        {1000, 338, 144, true, 331, 331, 331},
        {150, 225, 96, false, 0, 0, -75},  // narrower than the calendar
    };
    for (const Case& c : cases) {
        const PreviewColumns p = previewColumns(c.width, c.calendar, c.dpi);
        EXPECT_EQ(p.listVisible, c.list) << c.width << " at " << c.dpi;
        EXPECT_EQ(p.listWidth, c.listWidth) << c.width << " at " << c.dpi;
        EXPECT_EQ(p.paintedLeft, c.paintedLeft) << c.width << " at " << c.dpi;
        EXPECT_EQ(p.paintedWidth, c.paintedWidth) << c.width << " at " << c.dpi;
        // A width below zero means that there is no room, as with 150 - 225 = -75, so there is no
        // painted area whose edge could be checked.
        if (p.paintedWidth > 0) {
            EXPECT_LE(p.paintedLeft + p.paintedWidth, c.width - c.calendar);
        }
    }
}

TEST(LayoutWindow, PreviewAtTheDefaultSizeKeepsTheSideListBelowTheCalendar) {
    // 504 x 342: the client area of the first window, Wine's calendar 225 x 190.
    const WindowLayout l = layoutFor(504, 342, ViewPreview, true, 225, 190);
    // 504 - 225 = 279 is too little for two columns of 200, so the clock has that room to itself
    // and its right edge is 279, the calendar's x.
    EXPECT_FALSE(l.listVisible);
    EXPECT_EQ(l.previewClock[2], l.calendar.x) << "the clock block ends at the calendar";
    EXPECT_GE(l.sideList.y, l.calendar.y + l.calendar.height);
    EXPECT_EQ(l.sideList.x + l.sideList.width, 504);
    EXPECT_GT(l.fontSize, 0);
    // At 144 dpi the gap and the drop-down's height grow with it.
    const WindowLayout big = layoutFor(756, 513, ViewPreview, true, 338, 285, 40, 144);
    // Not all spacing scales. The calendar still sits 3 below the toolbar, at 40 + 3, while the
    // gap under it goes from 20 to 30 and the side list's height from 180 to 270.
    EXPECT_EQ(big.calendar.y, 43);
    EXPECT_EQ(big.sideList.y, 43 + 285 + 30);
    EXPECT_EQ(big.sideList.height, 270);
}

TEST(LayoutWindow, FontSizeNeverExceedsTheClientHeight) {
    // The width sets the size and the client height caps it: 800 wide gives 50 in the large view,
    // but only 20 when the window is 20 high. In the preview this width and calendar give 18, cut
    // to 10 by a height of 10.
    EXPECT_EQ(layoutFor(800, 600, ViewLarge, true, 0, 0).fontSize, 50);
    EXPECT_EQ(layoutFor(800, 20, ViewLarge, true, 0, 0).fontSize, 20);
    EXPECT_EQ(layoutFor(800, 10, ViewPreview, true, 180, 160).fontSize, 10);
    EXPECT_EQ(layoutFor(150, 300, ViewPreview, true, 225, 190).fontSize, 0)
        << "a window narrower than the calendar paints nothing";
}

// Halves round away from zero on both sides: 27 * 144 / 96 = 40.5 becomes 41, and -112.5 becomes
// -113. Adding half and truncating would be right for the first but would give -112 for the
// second, so negative lengths need their own rounding.
TEST(ScaleForDpi, RoundsToTheNearestPixel) {
    struct Case {
        int length, dpi, expected;
    } cases[] = {
        {27, 96, 27}, {27, 144, 41},   {16, 144, 24},    {1, 120, 1},
        {3, 144, 5},  {200, 192, 400}, {-75, 144, -113}, {0, 144, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaleForDpi(c.length, c.dpi), c.expected) << c.length << " at " << c.dpi;
    }
}

TEST(MinimumClientSize, KeepsTheViewListAndAFewRows) {
    // The view list ends at 344 in a 27-high toolbar with a 22-high status bar.
    const ClientSize small = minimumClientSize(344, 27, 22, 96);
    // The width is the view list's right edge plus 8, so 344 + 8 = 352. The height is toolbar,
    // status bar and 80 pixels for rows: 27 + 22 + 80 = 129, or 107 without the status bar. At 144
    // dpi the 8 and the 80 become 12 and 120; the bar heights and the edge come in already scaled.
    EXPECT_EQ(small.width, 352);
    EXPECT_EQ(small.height, 129);
    const ClientSize noStatus = minimumClientSize(344, 27, 0, 96);
    EXPECT_EQ(noStatus.height, 107);
    const ClientSize big = minimumClientSize(516, 40, 33, 144);
    EXPECT_EQ(big.width, 528);
    EXPECT_EQ(big.height, 193);
}

TEST(ViewListPlace, FollowsTheLastButton) {
    // The first argument is the right edge of the last button in real pixels, so only the gap and
    // the size scale: 208 + 16 = 224 at 96 dpi, 312 + 24 = 336 at 144.
    const LayoutRect at96 = viewListPlace(208, 96);
    EXPECT_EQ(at96.x, 224) << "16 after the help button, as before";
    EXPECT_EQ(at96.width, 120);
    const LayoutRect at144 = viewListPlace(312, 144);
    EXPECT_EQ(at144.x, 336);
    EXPECT_EQ(at144.width, 180);
    EXPECT_EQ(at144.height, 210);
}

TEST(KeyboardMenuPoint, UnderTheFocusedRowWhenItCanBeSeen) {
    const LayoutRect list{100, 200, 400, 300};
    struct Case {
        const char* name;
        bool hasRow;
        LayoutRect row;
        int x, y;
    } cases[] = {
        {"visible row", true, {100, 250, 400, 17}, 100, 267},
        {"row scrolled above", true, {100, 150, 400, 17}, 100, 200},
        {"row below the list", true, {100, 490, 400, 17}, 100, 200},
        {"row scrolled left", true, {40, 250, 400, 17}, 100, 267},
        {"no row", false, {0, 0, 0, 0}, 100, 200},
    };
    // The menu opens at the row's bottom left, 250 + 17 = 267, if the row lies fully within the
    // list's 200 to 500. A row at 490 ends at 507 and counts as unseen, so the list's corner is
    // used. A row that starts left of the list keeps its y, but its x is held at 100.
    for (const Case& c : cases) {
        const MenuPoint p = keyboardMenuPoint(c.hasRow, c.row, list);
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.y, c.y) << c.name;
    }
}

TEST(ColumnWidths, EachViewUsesItsOwnSet) {
    Settings s{};
    EXPECT_EQ(columnWidthsOf(s, ViewNextAlarms), s.columnWidthsView0);
    EXPECT_EQ(columnWidthsOf(s, ViewAll), s.columnWidthsView12);
    EXPECT_EQ(columnWidthsOf(s, ViewDeleted), s.columnWidthsView12);
    EXPECT_EQ(columnWidthsOf(s, ViewPreview), s.columnWidthsView4);
}

TEST(MainStatusBar, Texts) {
    char text[64];
    alarmCountStatusText(0, text, sizeof(text));
    EXPECT_STREQ(text, "0 Alarms in DataBase");
    alarmCountStatusText(65535, text, sizeof(text));
    EXPECT_STREQ(text, "65535 Alarms in DataBase");
    EXPECT_STREQ(alarmsEnabledStatusText(1), "Alarms Enabled");
    EXPECT_STREQ(alarmsEnabledStatusText(0), "Alarms Disabled");
    // Only 1 counts as enabled. Another nonzero value, such as 7, reads as disabled, so a plain
    // truth test would give the wrong text.
    EXPECT_STREQ(alarmsEnabledStatusText(7), "Alarms Disabled");
}

TEST(ToolbarTooltips, OneTableForBothToolbars) {
    EXPECT_STREQ(toolbarTooltip(CommandSyncClock, false), "Correct Clock With Time Server");
    EXPECT_STREQ(toolbarTooltip(CommandHelp, false), "Help!");
    EXPECT_STREQ(toolbarTooltip(CommandToggleAlarm, true), "Disable this Alarm");
    EXPECT_STREQ(toolbarTooltip(CommandToggleAlarm, false), "Enable this Alarm");
    EXPECT_STREQ(toolbarTooltip(CommandSkipNext, false), "Skip the Next Time");
    // The id just past the last command has no tooltip and gives null, so a caller must check the
    // result before using it as text.
    EXPECT_EQ(toolbarTooltip(CommandSkipNext + 1, false), nullptr);
    // The command ids run without a gap from 1 and their bitmaps from 100 in the same order. A
    // command added here needs its bitmap at the matching place.
    for (int id = 1; id <= CommandSkipNext; ++id) EXPECT_EQ(toolbarBitmapOf(id), 99 + id);
}

// From 150% on the toolbars take the 32 x 32 set; below it the 16 x 16 one.
TEST(ToolbarImages, SetByDpi) {
    struct Case {
        int dpi, size, bitmapOfHelp;
    } cases[] = {{96, 16, 111}, {120, 16, 111}, {143, 16, 111}, {144, 32, 211}, {192, 32, 211}};
    for (const Case& c : cases) {
        EXPECT_EQ(toolbarImageSize(c.dpi), c.size) << c.dpi;
        // The large set lies 100 above the small one: help is command 12, so its bitmap is 99 + 12
        // = 111, and 211 from 144 dpi on.
        EXPECT_EQ(toolbarBitmapOf(CommandHelp, c.dpi), c.bitmapOfHelp) << c.dpi;
    }
    EXPECT_EQ(toolbarBitmapOf(CommandSaveAndClose, 144), 200);
    EXPECT_EQ(toolbarBitmapOf(CommandSyncClock, 144), 212);
}

// Widths are stored as at 96 dpi: a set shown at 150% and stored again comes
// back as it was, and a damaged width never makes a column wider than a screen.
TEST(ColumnWidths, StoredAsAt96Dpi) {
    struct Case {
        uint32_t stored;
        int dpi, shown;
    } cases[] = {{75, 96, 75}, {75, 144, 113}, {50, 120, 63}, {0, 144, 0}, {190, 192, 380}};
    for (const Case& c : cases) {
        EXPECT_EQ(columnWidthAtDpi(c.stored, c.dpi), c.shown) << c.stored << " at " << c.dpi;
        // 75 at 144 dpi is shown as 112.5, rounded to 113, and comes back as 75.3, rounded to 75.
        // At 96 dpi or more, half a shown pixel is at most half a stored one, so rounding does not
        // make the width drift.
        EXPECT_EQ(columnWidthAt96(c.shown, c.dpi), c.stored) << c.stored << " at " << c.dpi;
    }
    EXPECT_EQ(columnWidthAtDpi(0xFFFFFFFFu, 96), 10000);
    // The stored width is unsigned, so a negative one must become 0 before the conversion or it
    // would turn into a huge number.
    EXPECT_EQ(columnWidthAt96(-5, 144), 0u);
}

// A menu as text: "About|Help|-|>Instant|Exit", ticks as "+On Top".
std::string describe(const MenuEntries& m) {
    std::string s;
    for (int i = 0; i < m.count; ++i) {
        const MenuEntry& e = m.items[i];
        if (!s.empty()) s += '|';
        // An entry without text is a separator. It must be caught before menuItemText, and its
        // other fields are not looked at.
        if (!e.text) {
            s += '-';
            continue;
        }
        if (e.submenu != NoSubmenu) s += '>';
        if (e.checked) s += '+';
        char text[96];
        menuItemText(e, text, sizeof(text));
        s += text;
    }
    return s;
}

TEST(TrayMenu, EntriesByState) {
    struct Case {
        const char* name;
        MenuState state;
        const char* expected;
    };
    // The default state has the window hidden, the alarms on and nothing paused, which is why this
    // menu offers to turn them off and to pause them.
    MenuState hidden;
    MenuState shown;
    shown.windowVisible = true;
    MenuState editing;
    editing.editorOpen = true;
    MenuState options;
    options.optionsOpen = true;
    MenuState pausedOff;
    pausedOff.paused = true;
    pausedOff.alarmsEnabled = false;
    pausedOff.showQuickShutdown = true;
    pausedOff.mediaPlaying = true;
    // A visible window drops the entries that it offers itself but keeps Instant; an open editor
    // or options sheet drops Instant too. The last row sets four flags at once, since each changes
    // a different entry.
    const std::vector<Case> cases = {
        {"hidden", hidden,
         "About|Help|Status...|Options...|-|Alarms...|Turn Alarms Off|Pause Alarms|Test "
         "Alarm|Add Alarm|>Instant|-|Exit"},
        {"window shown", shown,
         "About|Help|Status...|Turn Alarms Off|Pause Alarms|>Instant|-|Exit"},
        {"editor open", editing, "About|Help|Status...|Turn Alarms Off|Pause Alarms|-|Exit"},
        {"options open", options, "About|Help|Status...|Turn Alarms Off|Pause Alarms|-|Exit"},
        {"paused, off, quick shutdown, media", pausedOff,
         "About|Help|Status...|Options...|-|Alarms...|Turn Alarms On|Resume Alarms|Test "
         "Alarm|Add Alarm|>Instant|-|>Shutdown|Terminate Sound|Exit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(menuEntries(c.state, true)), c.expected) << c.name;
    }
    const MenuEntries tray = menuEntries(hidden, true);
    // The texts compared above say nothing about the ids, which are what a chosen entry sends, so
    // a few are pinned here by position.
    EXPECT_EQ(tray.items[tray.count - 1].id, MenuExit);
    EXPECT_EQ(tray.items[3].id, MenuOptions);
    EXPECT_EQ(tray.items[6].id, MenuToggleAlarms);
}

TEST(ContextMenu, EntriesByViewAndSelection) {
    struct Case {
        uint32_t view;
        bool selected;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0, true,
         "About|Help\tF1|Options...\tCtrl+O|Disable this Alarm|Add Alarm\tIns|Edit\tEnter|"
         "Delete\tDel|Test Alarm|-|Turn Alarms Off|Transparent|>Columns|On Top|Exit"},
        {1, false,
         "About|Help\tF1|Options...\tCtrl+O|Add Alarm\tIns|-|Turn Alarms "
         "Off|Transparent|>Columns|On Top|Exit"},
        {4, true,
         "About|Help\tF1|Options...\tCtrl+O|Add Alarm\tIns|Edit\tEnter|Delete\tDel|Test "
         "Alarm|-|Turn Alarms Off|Transparent|>Columns|On Top|Exit"},
        {2, true,
         "About|Help\tF1|Options...\tCtrl+O|UnDelete|Turn Alarms Off|Transparent|>Columns|On "
         "Top|Exit"},
        {2, false,
         "About|Help\tF1|Options...\tCtrl+O|Turn Alarms Off|Transparent|>Columns|On Top|Exit"},
        {3, true, "About|Help\tF1|Options...\tCtrl+O|Exit"},
        {5, true, "About|Help\tF1|Options...\tCtrl+O|Exit"},
    };
    for (const Case& c : cases) {
        // A fresh state for each row, so only the view and the selection differ from the defaults.
        // Views 3 and 5 give the short menu even with a row selected.
        MenuState s;
        s.view = c.view;
        s.rowSelected = c.selected;
        EXPECT_EQ(describe(menuEntries(s, false)), c.expected) << "view " << c.view;
    }
    MenuState old;
    old.win2000OrLater = false;
    old.alwaysOnTop = true;
    old.transparencyOn = true;
    old.alarmsEnabled = false;
    old.view = 1;
    // Before Windows 2000 both Transparent and Columns are left out, even with transparency on.
    // The same state with the newer system brings them back, ticked where the flag is set.
    EXPECT_EQ(describe(menuEntries(old, false)),
              "About|Help\tF1|Options...\tCtrl+O|Add Alarm\tIns|-|Turn Alarms On|+On Top|Exit");
    old.win2000OrLater = true;
    EXPECT_EQ(describe(menuEntries(old, false)),
              "About|Help\tF1|Options...\tCtrl+O|Add Alarm\tIns|-|Turn Alarms "
              "On|+Transparent|>Columns|+On Top|Exit");
    // "Skip Next" only for a selected alarm that repeats by itself.
    MenuState repeating;
    repeating.view = 1;
    repeating.rowSelected = true;
    repeating.selectedRepeats = true;
    EXPECT_EQ(describe(menuEntries(repeating, false)),
              "About|Help\tF1|Options...\tCtrl+O|Add Alarm\tIns|Edit\tEnter|Delete\tDel|Test "
              "Alarm|Skip Next|-|Turn Alarms Off|Transparent|>Columns|On Top|Exit");
    // The options sheet or the editor already open: no second way into it.
    MenuState editing;
    editing.editorOpen = true;
    editing.view = 3;
    EXPECT_EQ(describe(menuEntries(editing, false)), "About|Help\tF1|Exit");
    // View 0 without a selection has its toggle at index 6, one later than view 1 does.
    const MenuEntries view0 = menuEntries(MenuState{}, false);
    EXPECT_EQ(view0.items[2].id, MenuOptions) << "the tray's command for the options sheet";
    EXPECT_EQ(view0.items[6].id, MenuToggleAlarmsContext) << "the context menu's toggle is id 3";
}

// Every key of the window is written as menus write keys, and each entry's
// key is the one that runs the entry's command.
TEST(MainWindowKeys, TextsAndTheCommandsTheyRun) {
    struct Case {
        uint16_t key;
        uint8_t modifiers;
        const char* text;
    } cases[] = {
        {KeyInsert, KeyPlain, "Ins"},
        {'N', KeyControl, "Ctrl+N"},
        {KeyReturn, KeyPlain, "Enter"},
        {KeyDelete, KeyPlain, "Del"},
        {KeyF1, KeyPlain, "F1"},
        {KeyF5, KeyPlain, "F5"},
        {'O', KeyControl, "Ctrl+O"},
        {0x7B, KeyShift, "Shift+F12"},
        {'7', KeyControl | KeyShift, "Ctrl+Shift+7"},
    };
    for (const Case& c : cases) {
        char text[32];
        keyText({c.key, c.modifiers, 0}, text, sizeof(text));
        EXPECT_STREQ(text, c.text);
    }
    // Insert and Ctrl+N both add an alarm, and keyOf gives the first match, so the order of the
    // key table decides which key the menu shows.
    EXPECT_EQ(keyOf(MenuAddAlarm)->key, KeyInsert) << "the first of its two keys";
    EXPECT_EQ(keyOf(MenuOptions)->modifiers, KeyControl);
    EXPECT_EQ(keyOf(MenuRefresh)->key, KeyF5);
    EXPECT_EQ(keyOf(MenuExit), nullptr);
    for (const KeyBinding& binding : kMainWindowKeys) {
        EXPECT_NE(binding.command, 0);
        // Compares the commands, not the bindings: for a command with two keys, keyOf returns the
        // first binding even when the loop is at the second.
        EXPECT_EQ(keyOf(binding.command)->command, binding.command);
    }
    char cut[8];
    MenuEntry entry{MenuEdit, "Edit", NoSubmenu, false, keyOf(MenuEdit)};
    menuItemText(entry, cut, sizeof(cut));
    // Seven characters and the terminating null fill the 8 bytes, so the key's name is cut after
    // "En".
    EXPECT_STREQ(cut, "Edit\tEn") << "cut at the buffer, never past it";
}

TEST(Submenus, InstantShutdownAndColumns) {
    const MenuEntries instant = submenuEntries(InstantSubmenu);
    // Stops the test on a wrong count, because the checks below index up to item 13.
    ASSERT_EQ(instant.count, 14);
    EXPECT_EQ(instant.items[0].id, 2020);
    EXPECT_STREQ(instant.items[5].text, "1.5 Hr");
    EXPECT_EQ(instant.items[13].id, 2033);
    EXPECT_STREQ(instant.items[13].text, "1 Wk");
    EXPECT_EQ(describe(submenuEntries(ShutdownSubmenu)), "Shutdown|Reboot|Log Off|Power Off");
    EXPECT_EQ(submenuEntries(ShutdownSubmenu).items[3].id, 2043);
    EXPECT_EQ(describe(submenuEntries(ColumnsSubmenu)), "Reset to default|Show all");
    EXPECT_EQ(submenuEntries(ColumnsSubmenu).items[1].id, 2061);
}

}  // namespace
