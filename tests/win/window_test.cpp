// The real main window in-process: its children in each view, view changes
// and column commands, the status bar parts, and both pop-up menus as Wine
// builds them in each state.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/main_window.h"
#include "data_files.h"
#include "program_state.h"
#include "schedule/scheduler_state.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/presentation/list_rows.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/tray.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"

namespace {

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        applyDefaults();
        settings.showStatusBar = 1;
        settings.transparencyOn = 0;
        settings.alwaysOnTop = 0;
        OptionsOpen = false;
        editorOpen = false;
        ASSERT_TRUE(tmp_.ok());
        copyText(tmp_.program().c_str(), dataDirectory);
        copyText(tmp_.program().c_str(), programDirectory);
        ASSERT_TRUE(openAlarmDatabase(tmp_.host() + "sTokAlm.dat",
                                      {{.text = "Tea"}, {.enabled = 0, .text = "Bed"}}));
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = mainWindowProc;
        windowClass.hInstance = appInstance;
        windowClass.lpszClassName = "AlarmBoxViewsUnderTest";
        RegisterClassExA(&windowClass);
    }

    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        MainWindow = nullptr;
        closeFile(recordFile.file);
    }

    // A main window whose client area is width x height, shown.
    void create(uint32_t view, int width = 800, int height = 600) {
        settings.currentView = view;
        RECT frame{0, 0, width, height};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        window_ = CreateWindowExA(0, "AlarmBoxViewsUnderTest", "Tockwise 1.27", WS_OVERLAPPEDWINDOW,
                                  50, 50, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, appInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOW);
        RECT client;
        GetClientRect(window_, &client);
        ASSERT_EQ(client.right, width);
    }

    void chooseView(uint32_t view) {
        SendMessageA(viewList, CB_SETCURSEL, view, 0);
        SendMessageA(window_, WM_COMMAND, MAKEWPARAM(kViewListId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(viewList));
    }

    std::vector<int> columnWidths() const {
        std::vector<int> widths;
        for (int c = 0; c < kListColumns; ++c) {
            widths.push_back(static_cast<int>(SendMessageA(alarmList, LVM_GETCOLUMNWIDTH, c, 0)));
        }
        return widths;
    }

    static std::vector<int> widthsOf(const uint32_t* set) { return {set, set + kListColumns}; }

    HWND window_ = nullptr;
    TempDirectory tmp_{"tockwise-window"};
};

TEST_F(MainWindowTest, EachViewShowsItsChildrenAndWidths) {
    for (uint32_t view = 0; view < kViewCount; ++view) {
        SCOPED_TRACE("view " + std::to_string(view));
        create(view);
        EXPECT_EQ(IsWindowVisible(alarmList) != FALSE, viewHasList(view));
        EXPECT_EQ(IsWindowVisible(monthCalendar) != FALSE, view == ViewPreview);
        EXPECT_EQ(IsWindowVisible(sideList) != FALSE, view == ViewPreview);
        EXPECT_TRUE(IsWindowVisible(mainStatusBar));
        EXPECT_EQ(SendMessageA(viewList, CB_GETCURSEL, 0, 0), static_cast<LRESULT>(view));
        EXPECT_EQ(SendMessageA(viewList, CB_GETCOUNT, 0, 0), 6);
        if (viewHasList(view)) {
            EXPECT_EQ(columnWidths(), widthsOf(columnWidthsOf(settings, view)));
        }
        DestroyWindow(window_);
    }
    // The default sets, as a new user sees them.
    EXPECT_EQ(widthsOf(settings.columnWidthsView0),
              (std::vector<int>{0, 45, 75, 75, 190, 50, 0, 50}));
    EXPECT_EQ(widthsOf(settings.columnWidthsView12),
              (std::vector<int>{50, 45, 75, 75, 90, 50, 50, 50}));
    EXPECT_EQ(widthsOf(settings.columnWidthsView4), (std::vector<int>{0, 0, 75, 75, 85, 0, 0, 0}));
}

TEST_F(MainWindowTest, ColumnHeadersAndStatusParts) {
    create(ViewAll);
    for (int c = 0; c < kListColumns; ++c) {
        char text[32] = {};
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = sizeof(text);
        ASSERT_TRUE(SendMessageA(alarmList, LVM_GETCOLUMNA, c, reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(text, kColumnHeaders[c]);
    }
    int parts[3] = {};
    ASSERT_EQ(SendMessageA(mainStatusBar, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(parts)), 3);
    EXPECT_EQ(parts[0], 266);
    EXPECT_EQ(parts[1], 532);
    EXPECT_EQ(parts[2], -1);
    char text[64] = {};
    SendMessageA(mainStatusBar, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Alarms Enabled");
}

TEST_F(MainWindowTest, PreviewOfAWideWindowHalvesTheListAndANarrowOneHidesIt) {
    create(ViewPreview, 800, 600);
    RECT list;
    GetWindowRect(alarmList, &list);
    EXPECT_EQ(list.right - list.left, 400);
    EXPECT_TRUE(IsWindowVisible(alarmList));
    EXPECT_EQ(fontSize, 24);
    DestroyWindow(window_);

    create(ViewPreview, 400, 600);
    EXPECT_FALSE(IsWindowVisible(alarmList));
    EXPECT_EQ(previewClockRect.left, 0);
}

TEST_F(MainWindowTest, LeavingPreviewSavesItsWidthsAndShowsTheListWithSetZero) {
    create(ViewPreview);
    SendMessageA(alarmList, LVM_SETCOLUMNWIDTH, 4, 120);
    chooseView(ViewNextAlarms);
    EXPECT_EQ(settings.currentView, ViewNextAlarms);
    EXPECT_EQ(settings.columnWidthsView4[4], 120u) << "the leaving view's widths are kept";
    EXPECT_FALSE(IsWindowVisible(monthCalendar));
    EXPECT_FALSE(IsWindowVisible(sideList));
    EXPECT_TRUE(IsWindowVisible(alarmList));
    EXPECT_EQ(columnWidths(), widthsOf(settings.columnWidthsView0));
    EXPECT_TRUE(ListRefreshRequested);

    // The same view again: nothing is saved.
    SendMessageA(alarmList, LVM_SETCOLUMNWIDTH, 4, 33);
    ListRefreshRequested = false;
    chooseView(ViewNextAlarms);
    EXPECT_NE(settings.columnWidthsView0[4], 33u);
    EXPECT_FALSE(ListRefreshRequested);
}

TEST_F(MainWindowTest, ShowAllAndResetColumns) {
    create(ViewPreview);
    SendMessageA(window_, WM_COMMAND, 2061, 0);
    EXPECT_EQ(widthsOf(settings.columnWidthsView4), std::vector<int>(8, 100));
    EXPECT_EQ(columnWidths(), std::vector<int>(8, 100));
    SendMessageA(window_, WM_COMMAND, 2060, 0);
    EXPECT_EQ(widthsOf(settings.columnWidthsView4), (std::vector<int>{0, 0, 75, 75, 85, 0, 0, 0}));
}

TEST_F(MainWindowTest, OnTopAndTransparentToggle) {
    create(ViewAll);
    SendMessageA(window_, WM_COMMAND, 2018, 0);
    EXPECT_EQ(settings.alwaysOnTop, 1u);
    EXPECT_TRUE(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SendMessageA(window_, WM_COMMAND, 2018, 0);
    EXPECT_FALSE(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_TOPMOST);

    SendMessageA(window_, WM_COMMAND, 2017, 0);
    EXPECT_EQ(settings.transparencyOn, 1u);
    EXPECT_TRUE(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_LAYERED);
    SendMessageA(window_, WM_COMMAND, 2017, 0);
    EXPECT_EQ(settings.transparencyOn, 0u);
    EXPECT_FALSE(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_LAYERED);
}

// The texts of an open pop-up menu, read from inside its own modal loop and
// then closed: "About|Help|-|Instant>|Exit", a tick as "+".
std::string capturedMenu;

// The list shows one row whose number column reads number, selected and focused.
void showFocusedRow(const char* number) {
    AlarmRow row;
    copyText(number, row.text[0]);
    clearListRows();
    addListRow(row);
    showListRows(alarmList);
    LVITEMA item{};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(alarmList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
}

void describeMenu(HMENU menu, std::string& out) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (!out.empty() && out.back() != '(') out += '|';
        MENUITEMINFOA info{};
        char text[64] = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
        info.dwTypeData = text;
        info.cch = sizeof(text);
        GetMenuItemInfoA(menu, i, TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            out += '-';
            continue;
        }
        if (info.fState & MFS_CHECKED) out += '+';
        out += text;
        if (info.hSubMenu) {
            out += '(';
            describeMenu(info.hSubMenu, out);
            out += ')';
        }
    }
}

void CALLBACK readOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup) return;
    KillTimer(nullptr, timer);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0));
    capturedMenu.clear();
    describeMenu(menu, capturedMenu);
    EndMenu();
}

std::string menuShown(HWND window, bool fromTray) {
    capturedMenu = "(not shown)";
    SetTimer(nullptr, 0, 50, readOpenMenu);
    showMenu(window, fromTray);
    return capturedMenu;
}

TEST_F(MainWindowTest, TrayMenuByState) {
    settings.showQuickShutdown = 0;
    create(ViewAll);
    WindowVisible = false;
    EXPECT_EQ(menuShown(window_, true),
              "About|Help|Status...|Options...|-|Alarms...|Turn Alarms Off|Pause Alarms|Test "
              "Alarm|Add Alarm|Instant(5 Mn|10 Mn|15 Mn|30 Mn|1 Hr|1.5 Hr|2 Hr|4 Hr|6 Hr|12 Hr|1 "
              "Dy|2 Dy|4 Dy|1 Wk)|-|Exit");
    WindowVisible = true;
    settings.showQuickShutdown = 1;
    settings.alarmsEnabled = 0;
    EXPECT_EQ(menuShown(window_, true),
              "About|Help|Status...|Turn Alarms On|Pause Alarms|Instant(5 Mn|10 Mn|15 Mn|30 Mn|1 "
              "Hr|1.5 Hr|2 Hr|4 Hr|6 Hr|12 Hr|1 Dy|2 Dy|4 Dy|1 Wk)|-|Shutdown(Shutdown|Reboot|Log "
              "Off|Power Off)|Exit");
    editorOpen = true;
    EXPECT_EQ(menuShown(window_, true),
              "About|Help|Status...|Turn Alarms On|Pause Alarms|-|Shutdown(Shutdown|Reboot|Log "
              "Off|Power Off)|Exit");
    editorOpen = false;
    // While paused the entry ends the pause, and says so.
    Paused = true;
    EXPECT_EQ(menuShown(window_, true),
              "About|Help|Status...|Turn Alarms On|Resume Alarms|Instant(5 Mn|10 Mn|15 Mn|30 "
              "Mn|1 Hr|1.5 Hr|2 Hr|4 Hr|6 Hr|12 Hr|1 Dy|2 Dy|4 Dy|1 Wk)|-|Shutdown(Shutdown|Reboot|"
              "Log Off|Power Off)|Exit");
    Paused = false;
}

TEST_F(MainWindowTest, ContextMenuByViewAndSelection) {
    create(ViewNextAlarms);
    win2000OrLater = true;
    settings.alwaysOnTop = 1;
    EXPECT_EQ(menuShown(window_, false),
              "About|Help|Disable this Alarm|Add Alarm|-|Turn Alarms Off|Transparent|Columns(Reset "
              "to default|Show all)|+On Top|Exit");

    // A selected row adds the entries that act on it.
    showFocusedRow("1");
    EXPECT_EQ(menuShown(window_, false),
              "About|Help|Disable this Alarm|Add Alarm|Edit|Delete|Test Alarm|-|Turn Alarms "
              "Off|Transparent|Columns(Reset to default|Show all)|+On Top|Exit");

    chooseView(ViewClock);
    EXPECT_EQ(menuShown(window_, false), "About|Help|Exit");
}

TEST_F(MainWindowTest, DisableAndUndeleteActOnTheFocusedRow) {
    create(ViewNextAlarms);
    showFocusedRow("1");  // the first alarm
    SendMessageA(window_, WM_COMMAND, 2015, 0);
    EXPECT_EQ(readNumber(0, FieldEnabled), 0u);

    deleteRecord(1);
    settings.currentView = ViewDeleted;
    showFocusedRow("1");  // view 2 lists slot numbers
    SendMessageA(window_, WM_COMMAND, 2014, 0);
    EXPECT_EQ(getStatus(1), StatusInUse);

    // The explanatory row has no number and names no slot.
    showFocusedRow("");
    deleteRecord(0);
    SendMessageA(window_, WM_COMMAND, 2014, 0);
    EXPECT_EQ(getStatus(0), StatusDeleted);
}

}  // namespace
