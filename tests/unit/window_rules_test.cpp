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

TEST(LayoutWindow, StatusPartsAreThirdsOfTheWidth) {
    const WindowLayout l = layoutWindow(800, 600, ViewNextAlarms, true, 180, 160);
    EXPECT_EQ(l.statusParts[0], 266);
    EXPECT_EQ(l.statusParts[1], 532);
    EXPECT_EQ(l.statusParts[2], -1);
}

TEST(LayoutWindow, ListHeightLeavesRoomForTheStatusBarOnlyWhenItIsShown) {
    EXPECT_EQ(layoutWindow(500, 300, ViewAll, true, 0, 0).list.height, 250);
    EXPECT_EQ(layoutWindow(500, 300, ViewAll, false, 0, 0).list.height, 272);
    const WindowLayout l = layoutWindow(500, 300, ViewAll, true, 0, 0);
    EXPECT_EQ(l.list.x, 0);
    EXPECT_EQ(l.list.y, 27);
    EXPECT_EQ(l.list.width, 500);
    EXPECT_FALSE(l.setsListVisibility) << "the list view's visibility belongs to the view";
    EXPECT_FALSE(l.placesPreview);
}

TEST(LayoutWindow, PreviewOfAWideWindowSharesTheLeftHalfWithTheList) {
    const WindowLayout l = layoutWindow(800, 600, ViewPreview, true, 180, 160);
    EXPECT_TRUE(l.setsListVisibility);
    EXPECT_TRUE(l.listVisible);
    EXPECT_EQ(l.list.width, 400);
    EXPECT_EQ(l.fontSize, 24);
    EXPECT_EQ(l.calendar.x, 620);
    EXPECT_EQ(l.calendar.y, 30);
    EXPECT_EQ(l.calendar.width, 180);
    EXPECT_EQ(l.calendar.height, 160);
    EXPECT_EQ(l.sideList.x, 620);
    EXPECT_EQ(l.sideList.y, 210);
    EXPECT_EQ(l.sideList.width, 180);
    EXPECT_EQ(l.sideList.height, 180);
    const int clock[4] = {400, 0, 620, 160};
    EXPECT_EQ(std::memcmp(l.previewClock, clock, sizeof(clock)), 0);
}

TEST(LayoutWindow, PreviewOfANarrowWindowHidesTheListAndPaintsFromTheLeftEdge) {
    const WindowLayout l = layoutWindow(400, 300, ViewPreview, false, 180, 160);
    EXPECT_TRUE(l.setsListVisibility);
    EXPECT_FALSE(l.listVisible);
    EXPECT_EQ(l.previewClock[0], 0);
    EXPECT_EQ(l.previewClock[2], 220);
    EXPECT_EQ(l.fontSize, 24);
}

TEST(LayoutWindow, FontSizeNeverExceedsTheClientHeight) {
    EXPECT_EQ(layoutWindow(800, 600, ViewLarge, true, 0, 0).fontSize, 50);
    EXPECT_EQ(layoutWindow(800, 20, ViewLarge, true, 0, 0).fontSize, 20);
    EXPECT_EQ(layoutWindow(800, 20, ViewPreview, true, 180, 160).fontSize, 20);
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
    EXPECT_STREQ(alarmsEnabledStatusText(7), "Alarms Disabled");
}

TEST(ToolbarTooltips, OneTableForBothToolbars) {
    EXPECT_STREQ(toolbarTooltip(CommandSyncClock, false), "Correct Clock With Time Server");
    EXPECT_STREQ(toolbarTooltip(CommandHelp, false), "Help!");
    EXPECT_STREQ(toolbarTooltip(CommandToggleAlarm, true), "Disable this Alarm");
    EXPECT_STREQ(toolbarTooltip(CommandToggleAlarm, false), "Enable this Alarm");
    EXPECT_EQ(toolbarTooltip(14, false), nullptr);
    for (int id = 1; id <= 13; ++id) EXPECT_EQ(toolbarBitmapOf(id), 99 + id);
}

// A menu as text: "About|Help|-|>Instant|Exit", ticks as "+On Top".
std::string describe(const MenuEntries& m) {
    std::string s;
    for (int i = 0; i < m.count; ++i) {
        const MenuEntry& e = m.items[i];
        if (!s.empty()) s += '|';
        if (!e.text) {
            s += '-';
            continue;
        }
        if (e.submenu != NoSubmenu) s += '>';
        if (e.checked) s += '+';
        s += e.text;
    }
    return s;
}

TEST(TrayMenu, EntriesByState) {
    struct Case {
        const char* name;
        MenuState state;
        const char* expected;
    };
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
         "About|Help|Disable this Alarm|Add Alarm|Edit|Delete|Test Alarm|-|Turn Alarms "
         "Off|Transparent|>Columns|On Top|Exit"},
        {1, false, "About|Help|Add Alarm|-|Turn Alarms Off|Transparent|>Columns|On Top|Exit"},
        {4, true,
         "About|Help|Add Alarm|Edit|Delete|Test Alarm|-|Turn Alarms "
         "Off|Transparent|>Columns|On Top|Exit"},
        {2, true, "About|Help|UnDelete|Turn Alarms Off|Transparent|>Columns|On Top|Exit"},
        {2, false, "About|Help|Turn Alarms Off|Transparent|>Columns|On Top|Exit"},
        {3, true, "About|Help|Exit"},
        {5, true, "About|Help|Exit"},
    };
    for (const Case& c : cases) {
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
    EXPECT_EQ(describe(menuEntries(old, false)),
              "About|Help|Add Alarm|-|Turn Alarms On|+On Top|Exit");
    old.win2000OrLater = true;
    EXPECT_EQ(describe(menuEntries(old, false)),
              "About|Help|Add Alarm|-|Turn Alarms On|+Transparent|>Columns|+On Top|Exit");
    const MenuEntries view0 = menuEntries(MenuState{}, false);
    EXPECT_EQ(view0.items[5].id, MenuToggleAlarmsContext) << "the context menu's toggle is id 3";
}

TEST(Submenus, InstantShutdownAndColumns) {
    const MenuEntries instant = submenuEntries(InstantSubmenu);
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
