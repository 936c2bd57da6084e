// The missed-alarms summary through the real main window and scheduler: a
// start-up replay that passes over a Casual alarm opens the window with its
// row, which holds "/r" off until it is closed.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>

#include "core/main_window.h"
#include "core/user_interface_win32.h"
#include "data_files.h"
#include "platform/clock.h"
#include "program_state.h"
#include "resource.h"
#include "schedule/alarm_scan.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/missed_alarms_window.h"
#include "win_driver.h"

namespace {

std::string cell(HWND list, int row, int column) {
    char text[300] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

TEST(MissedAlarmsWindow, AReplayThatPassedOverAnAlarmShowsItsSummary) {
    resetProgramState();
    installWin32UserInterface();
    settings.alarmsEnabled = 1;
    TempDirectory dir{"tockwise-missed-window"};
    ASSERT_TRUE(dir.ok());
    std::snprintf(dataLocations.dataDirectory, sizeof dataLocations.dataDirectory, "%s",
                  dir.program().c_str());
    const TimeValue now = localNowValue();
    settings.lastScanTime = now - 2 * kTimeHour;
    ASSERT_TRUE(openAlarmDatabase(
        dir.host() + "sTokAlm.dat",
        {{.time = now - kTimeHour, .text = "Coffee break", .flags = AlarmFlags::Casual}}));
    HWND window = createMainWindowUnderTest();
    ASSERT_NE(window, nullptr);
    app.mainWindow = window;
    scheduler.state = StartingUp;
    scanAlarms();

    HWND summary = missedAlarmsWindow();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(IsWindowVisible(summary));
    EXPECT_EQ(windowText(summary), "Missed Alarms");
    HWND list = GetDlgItem(summary, IDC_MISSED_LIST);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(cell(list, 0, 0), "Coffee break");
    EXPECT_EQ(cell(list, 0, 2), "");
    EXPECT_EQ(cell(list, 0, 3), "Passed over: Casual");
    EXPECT_EQ(scheduler.state, Normal);
    // Open, it counts as something the user has yet to see.
    EXPECT_FALSE(nothingOpenOrPending());

    SendMessageA(summary, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(missedAlarmsWindow(), nullptr);
    EXPECT_TRUE(nothingOpenOrPending());
    DestroyWindow(window);
    app.mainWindow = nullptr;
    closeFile(recordFile.file);
    resetProgramState();
}

}  // namespace

// For the README's screenshot (scripts/message_box_screenshot.sh with
// --show-missed-alarms): the summary after a night the computer slept through.
int showMissedAlarmsForScreenshot() {
    const MissedAlarmLine lines[] = {
        {"Take the bins out", "21:00:00 on 20/12/2026", "10 Hrs, 12 Mns", "Ran"},
        {"Backup photos", "02:00:00 on 21/12/2026", "", "Passed over: Casual"},
        {"Shut down the office PC", "03:00:00 on 21/12/2026", "", "Passed over: Safer Shut"},
        {"Wake up", "06:45:00 on 21/12/2026", "26 Mns, 4 Scs", "Ran"},
    };
    showMissedAlarmsWindow(lines, 4);
    const DWORD end = GetTickCount() + 6000;
    MSG msg;
    while (GetTickCount() < end && missedAlarmsWindow()) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (handleMissedAlarmsMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
    return 0;
}
