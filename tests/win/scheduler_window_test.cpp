// The scheduler's messages through the real main window procedure and the
// real Windows timers: clock changes, the rescan request and the resume from
// sleep scan at once; the column click sorts view 1 only; "/r" ends the
// program once it is hidden and nothing is open; the preview refresh inside a
// scan leaves the database to the scan.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <functional>
#include <string>

#include "actions/notification.h"
#include "core/main_window.h"
#include "data_files.h"
#include "platform/clock.h"
#include "program_state.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/notification_dialog.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/main_children.h"
#include "util/time_value.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

class SchedulerWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        settings.alarmsEnabled = 1;
        scheduler.state = Normal;
        ASSERT_TRUE(dir.ok());
        std::snprintf(dataLocations.dataDirectory, sizeof dataLocations.dataDirectory, "%s",
                      dir.program().c_str());
        settings.lastScanTime = localNowValue();
        const TimeValue inAnHour = localNowValue() + kTimeHour;
        ASSERT_TRUE(openAlarmDatabase(dir.host() + "sTokAlm.dat",
                                      {zeroAlarm(),
                                       {.time = inAnHour + kTimeMinute, .text = "b"},
                                       {.time = inAnHour, .text = "a"}}));
        createWindow();
    }

    void createWindow() {
        window = createMainWindowUnderTest();
        ASSERT_NE(window, nullptr);
        app.mainWindow = window;
    }

    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        app.mainWindow = nullptr;
        mainWindowState.autoExitRequested = false;
        resetProgramState();
    }

    bool timerWasArmed(unsigned id) { return KillTimer(window, id) != FALSE; }

    TempDirectory dir{"tockwise-window"};
    HWND window = nullptr;
};

TEST_F(SchedulerWindow, ClockChangesRescanRequestsAndResumingFromSleepArmTheNextAlarm) {
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool scans;
    } cases[] = {
        {"WM_TIMECHANGE", WM_TIMECHANGE, 0, true},
        {"rescan request 1033", WM_USER + 9, 0, true},
        {"resume, automatic", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, true},
        {"resume by the user", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, true},
        {"going to sleep", WM_POWERBROADCAST, PBT_APMSUSPEND, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scheduler.alarmArmed = false;
        scheduler.dueRecord = -1;
        KillTimer(window, AlarmTimer);
        SendMessageA(window, c.message, c.wParam, 0);
        EXPECT_EQ(scheduler.alarmArmed, c.scans);
        EXPECT_EQ(scheduler.dueRecord, c.scans ? 2 : -1);
        EXPECT_EQ(timerWasArmed(AlarmTimer), c.scans);
    }
}

TEST_F(SchedulerWindow, ColumnClickSortsTheAllViewOnly) {
    NMLISTVIEW click{};
    click.hdr.code = LVN_COLUMNCLICK;
    click.iSubItem = 4;  // the alarm text
    char text[8];

    settings.currentView = 0;
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_STREQ(readText(1, FieldAlarmText, text, sizeof text), "b");
    EXPECT_FALSE(timerWasArmed(RescanTimer));

    settings.currentView = 1;
    compactionHold = 1;  // a notification dialog holds a slot number
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_STREQ(readText(1, FieldAlarmText, text, sizeof text), "b");

    compactionHold = 0;
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    ASSERT_TRUE(waitFor([] { return !windowState.listSortRunning; }));
    EXPECT_STREQ(readText(1, FieldAlarmText, text, sizeof text), "a");
    EXPECT_EQ(scheduler.dueRecord.get(), 1) << "slots moved: the next alarm is found again";
    EXPECT_TRUE(timerWasArmed(AlarmTimer));
}

TEST_F(SchedulerWindow, AutoExitWaitsUntilTheWindowIsHidden) {
    DestroyWindow(window);
    mainWindowState.autoExitRequested = true;
    createWindow();
    ASSERT_TRUE(timerWasArmed(AutoExitTimer)) << "armed at window creation";

    ShowWindow(window, SW_SHOW);
    SendMessageA(window, WM_TIMER, AutoExitTimer, 0);
    EXPECT_TRUE(IsWindow(window));
    ShowWindow(window, SW_HIDE);
    DatabaseBusy = true;
    SendMessageA(window, WM_TIMER, AutoExitTimer, 0);
    EXPECT_TRUE(IsWindow(window));
    DatabaseBusy = false;
    SendMessageA(window, WM_TIMER, AutoExitTimer, 0);
    EXPECT_FALSE(IsWindow(window));
}

// Anything open or on its way keeps a hidden "/r" program running: the
// editor (opened from the tray), a notification (replayed at start-up or
// counting down a warning), one whose "Edit Alarm" has not opened the editor
// yet, a message box, About, the options sheet, the list's sort.
TEST_F(SchedulerWindow, AutoExitWaitsForEveryOpenDialog) {
    DestroyWindow(window);
    mainWindowState.autoExitRequested = true;
    createWindow();
    struct {
        const char* name;
        std::function<void(bool)> open;
    } cases[] = {
        {"editor", [](bool on) { alarmEditor.open = on; }},
        {"notification", [](bool on) { notificationsOpen += on ? 1 : -1; }},
        {"editor asked for by a notification", [](bool on) { notificationEditSlot = on ? 1 : -1; }},
        {"message box", [](bool on) { messageBoxes.open += on ? 1 : -1; }},
        {"About", [](bool on) { AboutOpen = on; }},
        {"options sheet", [](bool on) { optionsSheet.open = on; }},
        // The worker gave the database back; the window has not taken its end yet.
        {"the list's sort", [](bool on) { windowState.listSortRunning = on; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(true);
        SendMessageA(window, WM_TIMER, AutoExitTimer, 0);
        EXPECT_TRUE(IsWindow(window));
        c.open(false);
    }
    SendMessageA(window, WM_TIMER, AutoExitTimer, 0);
    EXPECT_FALSE(IsWindow(window)) << "nothing open any more";
}

// The scan holds the database while the preview panel rereads it; the
// refresh must not give the flag back under the scan (a worker thread could
// take it, and the scan would then release the worker's hold).
TEST_F(SchedulerWindow, PreviewRefreshInsideTheScanLeavesTheDatabaseHeld) {
    settings.currentView = 4;
    applyView(window);  // the preview's calendar is made when the view is shown
    ASSERT_NE(mainChildren.calendar, nullptr);
    ShowWindow(window, SW_SHOW);
    acquireDatabase();  // as the scan holds it
    refreshPreviewPanel();
    EXPECT_TRUE(DatabaseBusy.load()) << "the refresh kept the holder's flag";
    releaseDatabase();
}

}  // namespace
