// The main window procedure in-process: closing hides without destroying,
// the visibility flag, the day-change and backup timers, and the end of the
// message loop on destruction.
#include "core/main_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/startup.h"
#include "program_state.h"
#include "schedule/database_switch.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

TEST(DayChangeDelay, LandsInTheFirstMinuteAfterMidnight) {
    // 23:59 (e.g. 23:59:30): two minutes, so it fires at 00:01:30.
    EXPECT_EQ(dayChangeDelayMs(23, 59), 2u * 60000);
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            const uint32_t delay = dayChangeDelayMs(hour, minute);
            ASSERT_EQ(delay % 60000, 0u);
            // Whole minutes from hour:minute to 00:01 of the next day.
            ASSERT_EQ(hour * 60 + minute + delay / 60000, 24u * 60 + 1) << hour << ":" << minute;
        }
    }
}

// A window of the real procedure under a class name of its own, so that the
// end-to-end tests never mistake it for a running program.
class MainWindowProc : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = createMainWindowUnderTest();
        ASSERT_NE(window_, nullptr);
        resetProgramState();
        app.mainWindow = window_;
        windowState.visible = false;
        windowState.listRefreshRequested = false;
        mainWindowState.lastSeenDay = 0;
    }

    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        app.mainWindow = nullptr;
        DatabaseBusy = false;
    }

    // True when the timer was armed (and is now stopped).
    bool timerWasArmed(unsigned id) { return KillTimer(window_, id) != FALSE; }

    HWND window_ = nullptr;
};

TEST_F(MainWindowProc, ShowingAndHidingSetTheVisibleFlag) {
    ShowWindow(window_, SW_SHOW);
    EXPECT_TRUE(windowState.visible);
    ShowWindow(window_, SW_HIDE);
    EXPECT_FALSE(windowState.visible);
}

TEST_F(MainWindowProc, CloseHidesStoresThePlacementAndStopsTheClockTick) {
    ShowWindow(window_, SW_SHOW);
    ASSERT_TRUE(MoveWindow(window_, 130, 110, 610, 420, FALSE));
    SetTimer(window_, ClockTickTimer, kClockTickMs, nullptr);
    SetTimer(window_, RescanTimer, kFirstRescanMs, nullptr);

    EXPECT_EQ(SendMessageA(window_, WM_CLOSE, 0, 0), 0);

    EXPECT_TRUE(IsWindow(window_)) << "closing must not destroy the window";
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_FALSE(windowState.visible);
    EXPECT_FALSE(timerWasArmed(ClockTickTimer));
    EXPECT_TRUE(timerWasArmed(RescanTimer)) << "only the clock tick stops";

    WINDOWPLACEMENT saved;
    std::memcpy(&saved, settings.mainWindowPlacement, sizeof(saved));
    EXPECT_EQ(saved.length, sizeof(WINDOWPLACEMENT));
    EXPECT_EQ(saved.rcNormalPosition.left, 130);
    EXPECT_EQ(saved.rcNormalPosition.top, 110);
    EXPECT_EQ(saved.rcNormalPosition.right, 130 + 610);
    EXPECT_EQ(saved.rcNormalPosition.bottom, 110 + 420);
}

// The one-second clock tick only updates what a shown window displays: a
// hidden window (a "/q" start, closed to the tray, hidden otherwise) has no
// tick; a show arms it and runs one at once, before the window is painted.
TEST_F(MainWindowProc, TheClockTickRunsOnlyWhileTheWindowIsShown) {
    const auto pump = [] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    showAtStart(false, true);
    pump();
    EXPECT_FALSE(IsWindowVisible(window_)) << "/q";
    EXPECT_FALSE(timerWasArmed(ClockTickTimer)) << "a quiet start has no clock tick";

    windowState.listRefreshRequested = true;
    ShowWindow(window_, SW_SHOW);
    pump();
    EXPECT_TRUE(windowState.visible);
    EXPECT_FALSE(windowState.listRefreshRequested) << "the first tick ran at once";
    EXPECT_TRUE(timerWasArmed(ClockTickTimer));

    SetTimer(window_, ClockTickTimer, kClockTickMs, nullptr);
    ShowWindow(window_, SW_HIDE);
    EXPECT_FALSE(windowState.visible);
    EXPECT_FALSE(timerWasArmed(ClockTickTimer)) << "any hide stops it, not only WM_CLOSE";

    showAtStart(false, false);
    pump();
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_TRUE(timerWasArmed(ClockTickTimer)) << "a plain start shows the window and ticks";
}

TEST_F(MainWindowProc, DayChangeTimerRearmsAndRequestsARefreshOncePerDay) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    SendMessageA(window_, WM_TIMER, DayChangeTimer, 0);
    GetLocalTime(&after);
    EXPECT_TRUE(mainWindowState.lastSeenDay == before.wDay ||
                mainWindowState.lastSeenDay == after.wDay)
        << mainWindowState.lastSeenDay;
    EXPECT_TRUE(windowState.listRefreshRequested);
    EXPECT_TRUE(timerWasArmed(DayChangeTimer));

    windowState.listRefreshRequested = false;
    const int day = mainWindowState.lastSeenDay;
    SendMessageA(window_, WM_TIMER, DayChangeTimer, 0);
    if (mainWindowState.lastSeenDay == day) {
        EXPECT_FALSE(windowState.listRefreshRequested) << "same day, nothing to refresh";
    }
    EXPECT_TRUE(timerWasArmed(DayChangeTimer));
}

TEST_F(MainWindowProc, DestroyEndsTheMessageLoop) {
    DestroyWindow(window_);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

// Backups go into a folder of their own.
class BackupTimerTest : public MainWindowProc {
  protected:
    void SetUp() override {
        MainWindowProc::SetUp();
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof(temp), temp);
        folder_ = std::string(temp) + "tockwise-backup-timer\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        writeFile(folder_ + "sTokAlm.dat", "alarms");
        writeFile(folder_ + "dTokAlm.dat", "settings");
        DeleteFileA((folder_ + "sTokAlm.dat Bak").c_str());
        DeleteFileA((folder_ + "dTokAlm.dat Bak").c_str());
        std::snprintf(dataLocations.dataDirectory, sizeof(dataLocations.dataDirectory), "%s",
                      folder_.c_str());
        std::snprintf(dataLocations.databasePath, sizeof(dataLocations.databasePath),
                      "%ssTokAlm.dat", folder_.c_str());
    }

    void TearDown() override {
        resetProgramState();  // closes a database a test opened here
        for (const char* name :
             {"sTokAlm.dat", "dTokAlm.dat", "sTokAlm.dat Bak", "dTokAlm.dat Bak"}) {
            DeleteFileA((folder_ + name).c_str());
        }
        RemoveDirectoryA(folder_.c_str());
        dataLocations.dataDirectory[0] = '\0';
        dataLocations.databasePath[0] = '\0';
        MainWindowProc::TearDown();
    }

    static void writeFile(const std::string& path, const char* text) {
        HANDLE file =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
        CloseHandle(file);
    }

    bool exists(const char* name) {
        return GetFileAttributesA((folder_ + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string folder_;
};

TEST_F(BackupTimerTest, CopiesBothFilesOnceWhenTheDatabaseIsFree) {
    SetTimer(window_, BackupTimer, kBackupDelayMs, nullptr);
    SendMessageA(window_, WM_TIMER, BackupTimer, 0);
    EXPECT_TRUE(exists("sTokAlm.dat Bak"));
    EXPECT_TRUE(exists("dTokAlm.dat Bak"));
    EXPECT_FALSE(timerWasArmed(BackupTimer)) << "one backup per start";
}

// A database created in this run ("New", or start-up without one) is held
// open as an opened one is, with read sharing, so the copies can read it.
TEST_F(BackupTimerTest, CopiesADatabaseCreatedInThisRun) {
    ASSERT_TRUE(createDatabaseAt((folder_ + "sTokAlm.dat").c_str()));
    ASSERT_NE(recordFile.file, kNoFile);
    SetTimer(window_, BackupTimer, kBackupDelayMs, nullptr);
    SendMessageA(window_, WM_TIMER, BackupTimer, 0);

    const auto database = readFileBytes(folder_ + "sTokAlm.dat");
    ASSERT_TRUE(database);
    EXPECT_EQ(database->size(), 8994u);
    EXPECT_EQ(readFileBytes(folder_ + "sTokAlm.dat Bak"), database);
    EXPECT_EQ(readFileBytes(folder_ + "dTokAlm.dat Bak"), std::optional<std::string>("settings"));
    EXPECT_NE(recordFile.file, kNoFile) << "the database stays open";
}

TEST_F(BackupTimerTest, WaitsForTheNextExpiryWhileTheDatabaseIsBusy) {
    SetTimer(window_, BackupTimer, kBackupDelayMs, nullptr);
    DatabaseBusy = true;
    SendMessageA(window_, WM_TIMER, BackupTimer, 0);
    EXPECT_FALSE(exists("sTokAlm.dat Bak"));
    EXPECT_FALSE(exists("dTokAlm.dat Bak"));
    EXPECT_TRUE(timerWasArmed(BackupTimer));
}

}  // namespace
