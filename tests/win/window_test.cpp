// The real main window in-process: its children in each view, view changes
// and column commands, the status bar parts, and both pop-up menus as Wine
// builds them in each state.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <string>
#include <vector>

#include "core/commands.h"
#include "core/main_window.h"
#include "core/user_interface_win32.h"
#include "data_files.h"
#include "program_state.h"
#include "resource.h"
#include "schedule/alarm_list.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/list_rows.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/menu_rules.h"
#include "ui/presentation/tray.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"
#include "util/user_interface.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        applyDefaults();
        settings.showStatusBar = 1;
        settings.transparencyOn = 0;
        settings.alwaysOnTop = 0;
        optionsSheet.open = false;
        alarmEditor.open = false;
        ASSERT_TRUE(tmp_.ok());
        copyText(tmp_.program().c_str(), dataLocations.dataDirectory);
        copyText(tmp_.program().c_str(), dataLocations.programDirectory);
        ASSERT_TRUE(openAlarmDatabase(tmp_.host() + "sTokAlm.dat",
                                      {{.text = "Tea"}, {.enabled = 0, .text = "Bed"}}));
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = mainWindowProc;
        windowClass.hInstance = app.instance;
        windowClass.lpszClassName = "AlarmBoxViewsUnderTest";
        RegisterClassExA(&windowClass);
    }

    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        app.mainWindow = nullptr;
        closeFile(recordFile.file);
    }

    // A main window whose client area is width x height, shown.
    void create(uint32_t view, int width = 800, int height = 600) {
        settings.currentView = view;
        RECT frame{0, 0, width, height};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        window_ = CreateWindowExA(0, "AlarmBoxViewsUnderTest", "Tockwise 1.27", WS_OVERLAPPEDWINDOW,
                                  50, 50, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, app.instance, nullptr);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOW);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        RECT client;
        GetClientRect(window_, &client);
        ASSERT_EQ(client.right, width);
    }

    void chooseView(uint32_t view) {
        SendMessageA(mainChildren.viewList, CB_SETCURSEL, view, 0);
        SendMessageA(window_, WM_COMMAND, MAKEWPARAM(kViewListId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(mainChildren.viewList));
    }

    std::vector<int> columnWidths() const {
        std::vector<int> widths;
        for (int c = 0; c < kListColumns; ++c) {
            widths.push_back(
                static_cast<int>(SendMessageA(mainChildren.listView, LVM_GETCOLUMNWIDTH, c, 0)));
        }
        return widths;
    }

    static std::vector<int> widthsOf(const uint32_t* set) { return {set, set + kListColumns}; }

    // The list's rows made again from the database, as a refresh makes them.
    static void rebuild() {
        acquireDatabase();
        clearListRows();
        fillAlarmList([](void*, int, const AlarmRow& row) { addListRow(row); }, nullptr);
        releaseDatabase();
        showListRows(mainChildren.listView);
    }

    HWND window_ = nullptr;
    TempDirectory tmp_{"tockwise-window"};
};

TEST_F(MainWindowTest, EachViewShowsItsChildrenAndWidths) {
    for (uint32_t view = 0; view < kViewCount; ++view) {
        SCOPED_TRACE("view " + std::to_string(view));
        create(view);
        EXPECT_EQ(IsWindowVisible(mainChildren.listView) != FALSE, viewHasList(view));
        EXPECT_EQ(IsWindowVisible(mainChildren.calendar) != FALSE, view == ViewPreview);
        EXPECT_EQ(IsWindowVisible(mainChildren.sideList) != FALSE, view == ViewPreview);
        EXPECT_TRUE(IsWindowVisible(mainChildren.statusBar));
        EXPECT_EQ(SendMessageA(mainChildren.viewList, CB_GETCURSEL, 0, 0),
                  static_cast<LRESULT>(view));
        EXPECT_EQ(SendMessageA(mainChildren.viewList, CB_GETCOUNT, 0, 0), 6);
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
        ASSERT_TRUE(SendMessageA(mainChildren.listView, LVM_GETCOLUMNA, c,
                                 reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(text, kColumnHeaders[c]);
    }
    int parts[3] = {};
    ASSERT_EQ(SendMessageA(mainChildren.statusBar, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(parts)),
              3);
    EXPECT_EQ(parts[0], 266);
    EXPECT_EQ(parts[1], 532);
    EXPECT_EQ(parts[2], -1);
    char text[64] = {};
    SendMessageA(mainChildren.statusBar, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Alarms Enabled");
}

// Nothing of the painted clock, date and day lines lies under the calendar
// or the side list, at the first window's size and in a wide window.
TEST_F(MainWindowTest, PreviewPaintsOnlyLeftOfTheCalendarAndTheListOnlyWhenThereIsRoom) {
    auto clientRect = [this](HWND child) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    create(ViewPreview, 800, 600);
    const RECT calendar = clientRect(mainChildren.calendar);
    const RECT list = clientRect(mainChildren.listView);
    EXPECT_TRUE(IsWindowVisible(mainChildren.listView));
    EXPECT_EQ(calendar.right, 800);
    EXPECT_EQ(list.right - list.left, (800 - (calendar.right - calendar.left)) / 2);
    EXPECT_EQ(mainChildren.previewClockRect.left, list.right);
    EXPECT_EQ(mainChildren.previewClockRect.right, calendar.left);
    DestroyWindow(window_);

    // The size a first start opens with.
    create(ViewPreview, 504, 342);
    EXPECT_FALSE(IsWindowVisible(mainChildren.listView)) << "no room for both: the clock has it";
    EXPECT_EQ(mainChildren.previewClockRect.left, 0);
    const RECT small = clientRect(mainChildren.calendar);
    const RECT side = clientRect(mainChildren.sideList);
    EXPECT_EQ(mainChildren.previewClockRect.right, small.left);
    EXPECT_GE(side.top, small.bottom) << "the side list is under the calendar, not over it";
    EXPECT_GT(mainChildren.fontSize, 0);
}

// The calendar and the side list are made when the preview view is first
// shown, placed, set to the side panel's mode and filled at once, and are
// kept when the view is left and shown again.
TEST_F(MainWindowTest, PreviewControlsAreMadeWhenThePreviewIsFirstShown) {
    settings.sidePanelMode = 0;
    create(ViewNextAlarms);
    EXPECT_EQ(mainChildren.calendar, nullptr);
    EXPECT_EQ(mainChildren.sideList, nullptr);
    chooseView(ViewPreview);
    ASSERT_NE(mainChildren.calendar, nullptr);
    EXPECT_TRUE(IsWindowVisible(mainChildren.calendar));
    EXPECT_TRUE(IsWindowVisible(mainChildren.sideList));
    RECT calendar;
    GetWindowRect(mainChildren.calendar, &calendar);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&calendar), 2);
    EXPECT_EQ(calendar.right, 800) << "laid out as in a window that started in the preview";
    EXPECT_EQ(SendMessageA(mainChildren.sideList, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(mainChildren.sideList, CB_GETCOUNT, 0, 0),
              static_cast<LRESULT>(kSidePanelCount));
    EXPECT_FALSE(DatabaseBusy.load());
    const HWND made = mainChildren.calendar;
    chooseView(ViewNextAlarms);
    EXPECT_FALSE(IsWindowVisible(mainChildren.calendar));
    chooseView(ViewPreview);
    EXPECT_EQ(mainChildren.calendar, made);
    EXPECT_TRUE(IsWindowVisible(mainChildren.sideList));
}

TEST_F(MainWindowTest, LeavingPreviewSavesItsWidthsAndShowsTheListWithSetZero) {
    create(ViewPreview);
    SendMessageA(mainChildren.listView, LVM_SETCOLUMNWIDTH, 4, 120);
    chooseView(ViewNextAlarms);
    EXPECT_EQ(settings.currentView, ViewNextAlarms);
    EXPECT_EQ(settings.columnWidthsView4[4], 120u) << "the leaving view's widths are kept";
    EXPECT_FALSE(IsWindowVisible(mainChildren.calendar));
    EXPECT_FALSE(IsWindowVisible(mainChildren.sideList));
    EXPECT_TRUE(IsWindowVisible(mainChildren.listView));
    EXPECT_EQ(columnWidths(), widthsOf(settings.columnWidthsView0));
    EXPECT_TRUE(windowState.listRefreshRequested);

    // The same view again: nothing is saved.
    SendMessageA(mainChildren.listView, LVM_SETCOLUMNWIDTH, 4, 33);
    windowState.listRefreshRequested = false;
    chooseView(ViewNextAlarms);
    EXPECT_NE(settings.columnWidthsView0[4], 33u);
    EXPECT_FALSE(windowState.listRefreshRequested);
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

// The list shows one row whose number column reads number, selected and
// focused: the alarm of that ordinal (view 2: that slot), as a refresh makes it.
void showFocusedRow(const char* number) {
    AlarmRow row;
    copyText(number, row.text[0]);
    const int32_t n = static_cast<int32_t>(parseDecimal(number));
    row.slot = number[0] == '\0' ? -1 : settings.currentView == ViewDeleted ? n : recordAt(n);
    clearListRows();
    addListRow(row);
    showListRows(mainChildren.listView);
    LVITEMA item{};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(mainChildren.listView, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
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

RECT menuPlace;  // the open menu's window, in screen coordinates

void CALLBACK readOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return;
    KillTimer(nullptr, timer);
    GetWindowRect(popup, &menuPlace);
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

// The menu the window opens for WM_CONTEXTMENU at (x, y); -1, -1 is the keyboard's.
std::string contextMenuFor(HWND window, int x, int y) {
    capturedMenu = "(not shown)";
    menuPlace = {};
    SetTimer(nullptr, 0, 50, readOpenMenu);
    SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(x, y));
    return capturedMenu;
}

TEST_F(MainWindowTest, TrayMenuByState) {
    settings.showQuickShutdown = 0;
    create(ViewAll);
    windowState.visible = false;
    EXPECT_EQ(menuShown(window_, true),
              "About|Help|Status...|Options...|-|Alarms...|Turn Alarms Off|Pause Alarms|Test "
              "Alarm|Add Alarm|Instant(5 Mn|10 Mn|15 Mn|30 Mn|1 Hr|1.5 Hr|2 Hr|4 Hr|6 Hr|12 Hr|1 "
              "Dy|2 Dy|4 Dy|1 Wk)|-|Exit");
    windowState.visible = true;
    settings.showQuickShutdown = 1;
    settings.alarmsEnabled = 0;
    EXPECT_EQ(menuShown(window_, true),
              "About|Help|Status...|Turn Alarms On|Pause Alarms|Instant(5 Mn|10 Mn|15 Mn|30 Mn|1 "
              "Hr|1.5 Hr|2 Hr|4 Hr|6 Hr|12 Hr|1 Dy|2 Dy|4 Dy|1 Wk)|-|Shutdown(Shutdown|Reboot|Log "
              "Off|Power Off)|Exit");
    alarmEditor.open = true;
    EXPECT_EQ(menuShown(window_, true),
              "About|Help|Status...|Turn Alarms On|Pause Alarms|-|Shutdown(Shutdown|Reboot|Log "
              "Off|Power Off)|Exit");
    alarmEditor.open = false;
    // While paused the entry ends the pause, and says so.
    scheduler.paused = true;
    EXPECT_EQ(menuShown(window_, true),
              "About|Help|Status...|Turn Alarms On|Resume Alarms|Instant(5 Mn|10 Mn|15 Mn|30 "
              "Mn|1 Hr|1.5 Hr|2 Hr|4 Hr|6 Hr|12 Hr|1 Dy|2 Dy|4 Dy|1 Wk)|-|Shutdown(Shutdown|Reboot|"
              "Log Off|Power Off)|Exit");
    scheduler.paused = false;
}

TEST_F(MainWindowTest, ContextMenuByViewAndSelection) {
    create(ViewNextAlarms);
    app.win2000OrLater = true;
    settings.alwaysOnTop = 1;
    EXPECT_EQ(menuShown(window_, false),
              "About|Help\tF1|Options...\tCtrl+O|Disable this Alarm|Add Alarm\tIns|-|Turn Alarms "
              "Off|Transparent|Columns(Reset to default|Show all)|+On Top|Exit");

    // A selected row adds the entries that act on it.
    showFocusedRow("1");
    EXPECT_EQ(menuShown(window_, false),
              "About|Help\tF1|Options...\tCtrl+O|Disable this Alarm|Add Alarm\tIns|Edit\tEnter|"
              "Delete\tDel|Test Alarm|-|Turn Alarms Off|Transparent|Columns(Reset to default|Show "
              "all)|+On Top|Exit");

    chooseView(ViewClock);
    EXPECT_EQ(menuShown(window_, false), "About|Help\tF1|Options...\tCtrl+O|Exit");
}

// The list's rows are rebuilt after an alarm fires or is deleted; the
// commands act on the alarm the user focused, wherever its row went, and on
// none once it is deleted.
TEST_F(MainWindowTest, FocusAndSelectionStayWithTheirAlarmAcrossRebuilds) {
    closeFile(recordFile.file);
    ASSERT_TRUE(openAlarmDatabase(tmp_.host() + "sTokAlm.dat",
                                  {{.text = "A"}, {.text = "B"}, {.text = "C"}, {.text = "D"}}));
    create(ViewAll);
    rebuild();
    LVITEMA item{};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(mainChildren.listView, LVM_SETITEMSTATE, 2,
                 reinterpret_cast<LPARAM>(&item));  // "C"
    ASSERT_EQ(selectedAlarm(), 2);

    deleteRecord(0);  // "A" ran as a "Delete After" alarm
    rebuild();
    EXPECT_EQ(
        SendMessageA(mainChildren.listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED),
        1);
    EXPECT_EQ(SendMessageA(mainChildren.listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                           LVNI_SELECTED),
              1);
    EXPECT_EQ(selectedAlarm(), 2) << "the row of C, not D now in its place";

    settings.currentView = ViewAll;
    acquireDatabase();
    sortByField(FieldAlarmText);  // compacts: C moves to slot 1
    releaseDatabase();
    EXPECT_EQ(selectedAlarm(), 1);
    rebuild();
    EXPECT_EQ(
        SendMessageA(mainChildren.listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED),
        1);

    deleteRecord(1);  // C itself, before the list is rebuilt
    EXPECT_EQ(selectedAlarm(), -1);
    rebuild();
    EXPECT_EQ(
        SendMessageA(mainChildren.listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED),
        -1);
}

// A selection of a few rows and one of many rows (cleared row by row, and
// at once): after a rebuild exactly the rows of the alarms still there are
// selected, whatever rows they moved to.
TEST_F(MainWindowTest, ASelectionOfManyRowsFollowsItsAlarmsAcrossRebuilds) {
    auto selectedRows = [] {
        std::vector<LRESULT> rows;
        for (LRESULT row = -1; (row = SendMessageA(mainChildren.listView, LVM_GETNEXTITEM,
                                                   static_cast<WPARAM>(row), LVNI_SELECTED)) >= 0;)
            rows.push_back(row);
        return rows;
    };
    auto select = [](int row, UINT state) {
        LVITEMA item{};
        item.state = state;
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(mainChildren.listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
    };
    for (const int alarms : {5, 100}) {
        SCOPED_TRACE(alarms);
        closeFile(recordFile.file);
        std::vector<AlarmSpec> specs(static_cast<size_t>(alarms));
        ASSERT_TRUE(openAlarmDatabase(tmp_.host() + "sTokAlm.dat", specs));
        create(ViewAll);
        rebuild();
        select(-1, 0);  // nothing left over from the case before
        // Rows 0, 2 and 3 of five; every row but the first of a hundred.
        for (int row = 0; row < alarms; ++row)
            if (alarms == 5 ? row != 1 && row != 4 : row != 0) select(row, LVIS_SELECTED);
        const size_t before = selectedRows().size();
        deleteRecord(2);  // a selected alarm: the rows after it move up by one
        rebuild();
        const std::vector<LRESULT> expected = alarms == 5 ? std::vector<LRESULT>{0, 2} : [&] {
            std::vector<LRESULT> rows;
            for (LRESULT row = 1; row < alarms - 1; ++row) rows.push_back(row);
            return rows;
        }();
        EXPECT_EQ(selectedRows(), expected);
        EXPECT_EQ(selectedRows().size(), before - 1);
        DestroyWindow(window_);
        window_ = nullptr;
    }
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

// While "Confirm?" is open the alarm may ring and go (Delete After), and a
// snooze copy may take its slot: the delete then ends nothing, not the copy.
HWND confirmBox() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            char className[16] = {};
            GetClassNameA(window, className, sizeof className);
            if (std::string(className) != "#32770" || !IsWindowVisible(window) ||
                !GetDlgItem(window, IDC_BOX_SEPARATOR))
                return TRUE;
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

int32_t takenWhileConfirming = -1;

void CALLBACK replaceWhileConfirming(HWND, UINT, UINT_PTR id, DWORD) {
    const HWND box = confirmBox();
    if (!box) return;
    KillTimer(nullptr, id);
    deleteRecord(1);
    takenWhileConfirming = allocateRecord();
    writeText(takenWhileConfirming, FieldAlarmText, "Snoozed");
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_BOX_BUTTON1, BN_CLICKED), 0);
}

TEST_F(MainWindowTest, DeleteConfirmedAfterItsAlarmWentLeavesTheAlarmInItsSlot) {
    writeNumber(1, FieldEnabled, 1);
    create(ViewAll);
    showFocusedRow("2");
    takenWhileConfirming = -1;
    SetTimer(nullptr, 0, 50, replaceWhileConfirming);
    SendMessageA(window_, WM_COMMAND, CommandDeleteAlarm, 0);
    ASSERT_EQ(takenWhileConfirming, 1) << "the new alarm took the freed slot";
    EXPECT_EQ(getStatus(1), StatusInUse);
    EXPECT_EQ(getStatus(0), StatusInUse);
}

TEST_F(MainWindowTest, SkipNextIsOfferedForARepeatingAlarmAndMovesIt) {
    TimeValue at = 0, later = 0;
    civilToTime({2030, 1, 0, 7, 7, 30, 0, 0}, &at);
    civilToTime({2030, 1, 0, 9, 7, 30, 0, 0}, &later);
    writeNumber(1, FieldEnabled, 1);
    writeNumber(1, FieldRepeatType, RepeatEvery);
    writeNumber(1, FieldRepeatInterval, 2);
    writeNumber(1, FieldRepeatUnit, UnitDays);
    writeAlarmTime(1, at);
    create(ViewAll);
    showFocusedRow("2");
    EXPECT_NE(menuShown(window_, false).find("|Test Alarm|Skip Next|"), std::string::npos);
    showFocusedRow("2");  // the list may have been read again while the menu was open
    SendMessageA(window_, WM_COMMAND, MenuSkipNext, 0);
    EXPECT_EQ(readAlarmTime(1), later);

    // A one-time alarm is not offered it, and the command leaves it alone.
    showFocusedRow("1");
    EXPECT_EQ(menuShown(window_, false).find("Skip Next"), std::string::npos);
    const TimeValue once = readAlarmTime(0);
    showFocusedRow("1");
    SendMessageA(window_, WM_COMMAND, MenuSkipNext, 0);
    EXPECT_EQ(readAlarmTime(0), once);
}

// Shift+F10 and the Menu key arrive as WM_CONTEXTMENU at (-1, -1): the menu
// opens under the focused row, not at the mouse pointer.
TEST_F(MainWindowTest, ContextMenuFromTheKeyboardOpensAtTheFocusedRow) {
    create(ViewAll);
    showFocusedRow("2");
    SetCursorPos(700, 700);
    const std::string menu = contextMenuFor(window_, -1, -1);
    EXPECT_NE(menu.find("Edit\tEnter"), std::string::npos) << menu;
    RECT row{};
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(
        SendMessageA(mainChildren.listView, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    MapWindowPoints(mainChildren.listView, nullptr, reinterpret_cast<POINT*>(&row), 2);
    EXPECT_NEAR(menuPlace.top, row.bottom, 2);
    EXPECT_NEAR(menuPlace.left, row.left, 2);

    // With the mouse it stays at the pointer.
    SetCursorPos(600, 500);
    contextMenuFor(window_, 600, 500);
    EXPECT_NEAR(menuPlace.right, 600, 2) << "right-aligned at the pointer";

    // A painted view has no rows: the top left of the view.
    chooseView(ViewClock);
    contextMenuFor(window_, -1, -1);
    POINT corner{0, mainChildren.paintedAreaTop};
    ClientToScreen(window_, &corner);
    EXPECT_NEAR(menuPlace.left, corner.x, 2);
    EXPECT_NEAR(menuPlace.top, corner.y, 2);
}

// The window cannot be made so small that the toolbar loses the view list.
TEST_F(MainWindowTest, MinimumSizeKeepsTheToolbarAndTheViewListWhole) {
    create(ViewAll);
    MINMAXINFO info{};
    SendMessageA(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_GT(info.ptMinTrackSize.x, 0);
    ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, info.ptMinTrackSize.x, info.ptMinTrackSize.y,
                             SWP_NOMOVE | SWP_NOZORDER));
    RECT client, bar, list;
    GetClientRect(window_, &client);
    GetWindowRect(mainChildren.toolbar, &bar);
    GetWindowRect(mainChildren.viewList, &list);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&list), 2);
    EXPECT_GT(client.right, list.right) << "the view list inside the client area";
    EXPECT_GE(bar.right - bar.left, list.right);
    RECT status;
    GetWindowRect(mainChildren.statusBar, &status);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&status), 2);
    EXPECT_GT(status.top, bar.bottom - bar.top)
        << "rows of the list between toolbar and status bar";
}

// The user interface of the portable code, answering the message box's
// questions with the first button and recording them.
std::vector<std::string> questions;
int answerFirst(int, const char*, const char* line2, const char*, const char*) {
    questions.push_back(line2 ? line2 : "");
    return BoxFirstButton;
}

// The next dialog with caption that opens is read and closed from inside
// its modal loop: whether it opened, and the alarm the editor holds.
struct DialogSeen {
    const char* caption = nullptr;
    bool opened = false;
    int32_t slot = -1;
    UINT closeCommand = IDCANCEL;
};
DialogSeen dialogSeen;

void CALLBACK closeDialogSeen(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowA("#32770", dialogSeen.caption);
    if (!dialog || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);
    dialogSeen.opened = true;
    dialogSeen.slot = editorTarget.slot;
    PostMessageA(dialog, WM_COMMAND, dialogSeen.closeCommand, 0);
}

void expectDialog(const char* caption, UINT closeCommand) {
    dialogSeen = {caption, false, -1, closeCommand};
    SetTimer(nullptr, 0, 50, closeDialogSeen);
}

class MainWindowKeysTest : public MainWindowTest {
  protected:
    void TearDown() override {
        setControl(false);
        installWin32UserInterface();
        MainWindowTest::TearDown();
    }

    static void setControl(bool down) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    // A key pressed in the alarm list, through the message loop's first
    // step and then dispatched as the loop would. True when it was a key of
    // the window.
    bool press(WORD key, bool control = false, HWND target = nullptr) {
        setControl(control);
        MSG msg{};
        msg.hwnd = target ? target : mainChildren.listView;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        msg.lParam = 1;
        const bool taken = translateMainWindowKey(&msg);
        if (!taken) DispatchMessageA(&msg);
        setControl(false);
        return taken;
    }

    std::string statusPart(int part) {
        char text[128] = {};
        SendMessageA(mainChildren.statusBar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
        return text;
    }

    int rows() {
        return static_cast<int>(SendMessageA(mainChildren.listView, LVM_GETITEMCOUNT, 0, 0));
    }
};

TEST_F(MainWindowKeysTest, F5ReadsTheListAgain) {
    create(ViewAll);
    clearListRows();
    showListRows(mainChildren.listView);
    ASSERT_EQ(rows(), 0);
    EXPECT_TRUE(press(VK_F5));
    EXPECT_EQ(rows(), 2) << "both alarms, without waiting for the clock tick";
}

TEST_F(MainWindowKeysTest, DeleteAsksFirstAndWithoutASelectionSaysSo) {
    installUserInterface({answerFirst, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr});
    questions.clear();
    create(ViewAll);
    clearListRows();
    showListRows(mainChildren.listView);
    EXPECT_TRUE(press(VK_DELETE));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(statusPart(0), "Select an alarm in the list first");
    EXPECT_EQ(getStatus(0), StatusInUse);

    showFocusedRow("1");
    EXPECT_TRUE(press(VK_DELETE));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Confirm?");
    EXPECT_EQ(getStatus(0), StatusDeleted);

    // The note gives way to the count again after a few seconds.
    Sleep(5100);
    updateMainStatusBar();
    EXPECT_NE(statusPart(0).find("Alarms in DataBase"), std::string::npos);
}

TEST_F(MainWindowKeysTest, EnterEditsTheFocusedAlarmAndInsertOrCtrlNAddOne) {
    create(ViewAll);
    showFocusedRow("2");
    expectDialog("Alarm Details", CommandCancelAndClose);
    EXPECT_TRUE(press(VK_RETURN));
    EXPECT_TRUE(dialogSeen.opened);
    EXPECT_EQ(dialogSeen.slot, 1) << "the second alarm";

    for (bool control : {false, true}) {
        SCOPED_TRACE(control ? "Ctrl+N" : "Insert");
        expectDialog("Alarm Details", CommandCancelAndClose);
        EXPECT_TRUE(press(control ? 'N' : VK_INSERT, control));
        EXPECT_TRUE(dialogSeen.opened);
        EXPECT_GE(dialogSeen.slot, 2) << "a new alarm";
        EXPECT_NE(getStatus(dialogSeen.slot), StatusInUse) << "cancelled, so not kept";
    }
    EXPECT_FALSE(press('N')) << "N alone is no key of the window";
}

TEST_F(MainWindowKeysTest, CtrlOOpensTheOptionsWhileTheWindowIsShown) {
    create(ViewAll);
    windowState.visible = true;
    expectDialog(TOCKWISE_TITLE, IDCANCEL);
    EXPECT_TRUE(press('O', true));
    EXPECT_TRUE(dialogSeen.opened);
    EXPECT_FALSE(optionsSheet.open);
}

TEST_F(MainWindowKeysTest, AnOpenDropDownKeepsItsKeys) {
    create(ViewAll);
    showFocusedRow("1");
    SendMessageA(mainChildren.viewList, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_FALSE(press(VK_RETURN, false, mainChildren.viewList));
    SendMessageA(mainChildren.viewList, CB_SHOWDROPDOWN, FALSE, 0);
    // Messages of another window are not the main window's keys.
    HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 app.instance, nullptr);
    EXPECT_FALSE(press(VK_F5, false, other));
    DestroyWindow(other);
}

// A failed action's balloon goes to the shell at the window's tray icon.
TEST_F(MainWindowTest, FailureBalloonIsShownAtTheTrayIcon) {
    create(ViewAll);
    auto balloonShown = [] {
        for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, TOOLTIPS_CLASSA, nullptr));) {
            if (IsWindowVisible(w) && (GetWindowLongA(w, GWL_STYLE) & TTS_BALLOON)) return true;
        }
        return false;
    };
    // One left by an earlier case goes away by itself first.
    for (int i = 0; i < 750 && balloonShown(); ++i) Sleep(20);
    ASSERT_FALSE(balloonShown());
    uiShowBalloon("Bell", "The file \"C:\\gone.wav\" was not found.");
    EXPECT_TRUE(trayBalloon("Bell", "The file \"C:\\gone.wav\" was not found."));
    EXPECT_TRUE(waitFor(balloonShown));
}

// The view list sits after the toolbar's last button, and a DPI change makes
// toolbar and list again and lays the window out in the rectangle Windows
// suggests.
TEST_F(MainWindowTest, DpiChangeRemakesTheToolbarAndLaysTheWindowOutAgain) {
    create(ViewAll);
    auto lastButtonRight = [] {
        RECT last{};
        const LRESULT count = SendMessageA(mainChildren.toolbar, TB_BUTTONCOUNT, 0, 0);
        SendMessageA(mainChildren.toolbar, TB_GETITEMRECT, static_cast<WPARAM>(count - 1),
                     reinterpret_cast<LPARAM>(&last));
        return last.right;
    };
    auto viewListLeft = [this] {
        RECT r;
        GetWindowRect(mainChildren.viewList, &r);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
        return r.left;
    };
    const int dpi = windowDpi(window_);
    EXPECT_EQ(viewListLeft(), lastButtonRight() + scaleForDpi(16, dpi));

    HWND oldToolbar = mainChildren.toolbar;
    RECT suggested{60, 70, 60 + 900, 70 + 650};
    SendMessageA(window_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_FALSE(IsWindow(oldToolbar));
    ASSERT_TRUE(IsWindow(mainChildren.toolbar));
    EXPECT_EQ(GetParent(mainChildren.viewList), mainChildren.toolbar);
    EXPECT_EQ(SendMessageA(mainChildren.viewList, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageA(mainChildren.viewList, CB_GETCURSEL, 0, 0),
              static_cast<LRESULT>(ViewAll));
    EXPECT_EQ(viewListLeft(), lastButtonRight() + scaleForDpi(16, dpi));
    RECT frame, client, list;
    GetWindowRect(window_, &frame);
    EXPECT_EQ(frame.left, 60);
    EXPECT_EQ(frame.right - frame.left, 900);
    EXPECT_EQ(frame.bottom - frame.top, 650);
    GetClientRect(window_, &client);
    GetWindowRect(mainChildren.listView, &list);
    EXPECT_EQ(list.right - list.left, client.right) << "the list fills the new width";
    // The commands of the new view list still arrive.
    SendMessageA(mainChildren.viewList, CB_SETCURSEL, ViewNextAlarms, 0);
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(kViewListId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(mainChildren.viewList));
    EXPECT_EQ(settings.currentView, ViewNextAlarms);
}

}  // namespace
