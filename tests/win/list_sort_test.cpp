// The column sort of View All on its worker thread, through the real main
// window procedure: the click returns while the records move, and whatever
// comes meanwhile (a command, a due alarm, the end of the program) waits for
// the sort and then acts on the alarm the user meant. The worker is held
// inside the sort (in its report of the moves, the file already rewritten)
// until each test lets it go, so "meanwhile" is a fixed point, not a race.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/list_sort.h"
#include "data_files.h"
#include "platform/clock.h"
#include "program_state.h"
#include "schedule/alarm_runner.h"
#include "schedule/alarm_scan.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/held_slot.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/list_rows.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/menu_rules.h"
#include "win_driver.h"

namespace {

// Where the sort's worker waits. Armed by a test; any thread but the
// test's own waits there (a sort on the UI thread must not hang the test).
struct SortGate {
    std::atomic<bool> armed{false};
    std::atomic<DWORD> sortThread{0};
    std::atomic<bool> heldTooLong{false};  // the test never let it go
    HANDLE reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD testThread = 0;
};
SortGate gate;

void waitAtTheGate(const SlotMoves&) {
    if (!gate.armed) return;
    gate.sortThread = GetCurrentThreadId();
    SetEvent(gate.reached);
    if (GetCurrentThreadId() != gate.testThread &&
        WaitForSingleObject(gate.release, kDriverWaitMs) != WAIT_OBJECT_0)
        gate.heldTooLong = true;
}

std::vector<int32_t> executed;  // the slots of the alarms run, in order
void recordExecution(int32_t slot) { executed.push_back(slot); }

std::string textAt(int32_t slot) {
    const DatabaseHold hold = DatabaseHold::takeNow();
    char text[32] = {};
    return hold ? readText(slot, FieldAlarmText, text, sizeof text) : "(busy)";
}

class ListSort : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        addSlotMoveListener(waitAtTheGate);
        gate.testThread = GetCurrentThreadId();
        ResetEvent(gate.reached);
        ResetEvent(gate.release);
        gate.armed = true;
        gate.heldTooLong = false;
        executed.clear();
        installAlarmRunner({nullptr, recordExecution});
        settings.alarmsEnabled = 1;
        scheduler.state = Normal;
        ASSERT_TRUE(dir.ok());
        std::snprintf(dataLocations.dataDirectory, sizeof dataLocations.dataDirectory, "%s",
                      dir.program().c_str());
        settings.showStatusBar = 1;
        openWindowOnUnsortedAlarms();
    }

    void openWindowOnUnsortedAlarms() {
        if (recordFile.file != kNoFile) closeFile(recordFile.file);
        const TimeValue now = localNowValue();
        settings.lastScanTime = now - 10 * kTimeSecond;
        // Slot order b, a; the sort by text makes it a, b. "a" is due now.
        ASSERT_TRUE(openAlarmDatabase(
            dir.host() + "sTokAlm.dat",
            {zeroAlarm(),
             {.time = now + kTimeHour, .text = "b", .action = ActionWaveOnly},
             {.time = now - 2 * kTimeSecond, .text = "a", .action = ActionWaveOnly}}));
        window = createMainWindowUnderTest();
        ASSERT_NE(window, nullptr);
        app.mainWindow = window;
        settings.currentView = ViewAll;
        ShowWindow(window, SW_SHOW);
        windowState.listRefreshRequested = true;
        SendMessageA(window, WM_TIMER, ClockTickTimer, 0);
        ASSERT_EQ(listCell(1, 4), std::string("b"));
    }

    void TearDown() override {
        SetEvent(gate.release);
        gate.armed = false;
        EXPECT_FALSE(gate.heldTooLong) << "the UI thread waited for the held sort";
        if (IsWindow(window)) DestroyWindow(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        app.mainWindow = nullptr;
        resetProgramState();
    }

    // The click on the text column's header; true once the worker is inside the sort.
    bool clickAndReachTheGate() {
        NMLISTVIEW click{};
        click.hdr.hwndFrom = mainChildren.listView;
        click.hdr.code = LVN_COLUMNCLICK;
        click.iSubItem = 4;
        SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
        return WaitForSingleObject(gate.reached, kDriverWaitMs) == WAIT_OBJECT_0;
    }

    // Lets the sort go and waits until the window has taken its end.
    bool letTheSortEnd() {
        SetEvent(gate.release);
        return waitFor([] { return !windowState.listSortRunning; });
    }

    // Runs act while the worker is held inside the sort, another thread
    // letting the sort go 200 ms later: true when act returned only after that.
    static bool returnsOnlyAfterTheSort(const std::function<void()>& act) {
        std::atomic<bool> letGo{false};
        std::thread releaser([&] {
            Sleep(200);
            letGo = true;
            SetEvent(gate.release);
        });
        act();
        const bool waited = letGo;
        releaser.join();
        return waited;
    }

    // The window's messages for a while, as the loop would run them.
    void pump(DWORD ms) {
        const DWORD until = GetTickCount() + ms;
        waitFor([&] { return GetTickCount() >= until; });
    }

    void selectRow(int row) {
        LVITEMA item{};
        item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(mainChildren.listView, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }

    TempDirectory dir{"tockwise-sort"};
    HWND window = nullptr;
};

TEST_F(ListSort, TheClickReturnsWhileAWorkerSortsAndTheNewOrderShowsAtItsEnd) {
    ASSERT_TRUE(clickAndReachTheGate());
    EXPECT_NE(gate.sortThread.load(), GetCurrentThreadId()) << "sorted on the UI thread";
    EXPECT_TRUE(windowState.listSortRunning);
    EXPECT_TRUE(DatabaseBusy.load()) << "the worker holds the database";
    EXPECT_FALSE(IsWindowEnabled(window)) << "no input reaches rows whose slots moved";
    EXPECT_EQ(scanAlarms(), kScanBusy);
    pump(400);  // past the notice's delay
    EXPECT_EQ(windowText(mainChildren.statusBar), "Sorting the alarms...");
    EXPECT_EQ(listCell(1, 4), std::string("b")) << "the old rows until the end";

    ASSERT_TRUE(letTheSortEnd());
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_FALSE(DatabaseBusy.load());
    EXPECT_EQ(listCell(1, 4), std::string("a"));
    EXPECT_EQ(listCell(2, 4), std::string("b"));
    EXPECT_NE(windowText(mainChildren.statusBar), "Sorting the alarms...");
}

// Commands come from the tray menu while the window is disabled; each runs
// once the sort is over, on the alarm chosen before it.
TEST_F(ListSort, ACommandGivenDuringTheSortRunsAfterItOnTheChosenAlarm) {
    selectRow(1);  // "b", in slot 1 until the sort puts it in slot 2
    ASSERT_EQ(selectedAlarm(), 1);
    ASSERT_TRUE(clickAndReachTheGate());
    PostMessageA(window, WM_COMMAND, MenuDisable, 0);
    pump(200);
    EXPECT_TRUE(windowState.listSortRunning) << "the command waited, not the UI thread";

    ASSERT_TRUE(letTheSortEnd());
    pump(200);
    ASSERT_EQ(textAt(2), "b");
    const DatabaseHold hold = DatabaseHold::takeNow();
    ASSERT_TRUE(hold);
    EXPECT_EQ(readNumber(2, FieldEnabled), 0u) << "b is disabled";
    EXPECT_EQ(readNumber(1, FieldEnabled), 1u) << "a, now in b's old slot, is not";
}

// "a" was due when the sort began, and the timers come during the sort: the
// end of a pause and the alarm's. Each fires after the sort, and "a" runs
// once, from its new slot.
TEST_F(ListSort, TimersDuringTheSortFireAfterItAndTheDueAlarmRunsOnce) {
    ASSERT_NE(scanAlarms(), kScanBusy);
    ASSERT_EQ(scheduler.dueRecord.get(), 2);
    scheduler.paused = true;
    ASSERT_TRUE(clickAndReachTheGate());
    SendMessageA(window, WM_TIMER, PauseTimer, 0);
    SendMessageA(window, WM_TIMER, AlarmTimer, 0);
    SendMessageA(window, WM_TIMER, RescanTimer, 0);
    pump(300);
    EXPECT_TRUE(scheduler.paused) << "the pause ends after the sort";
    EXPECT_TRUE(executed.empty()) << "nothing runs while the records move";

    ASSERT_TRUE(letTheSortEnd());
    ASSERT_TRUE(waitFor([] { return !executed.empty(); }));
    EXPECT_FALSE(scheduler.paused);
    pump(1500);  // the rescans after the sort and after the alarm
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(textAt(executed[0]), "a");
}

// A timer that fired during the sort runs once after it and then keeps its
// own period (a timer re-armed at the shortest period would run a "/r" check
// or a forced shutdown a hundred times a second from then on). A loaded
// machine only makes the count smaller.
TEST_F(ListSort, ATimerThatFiredDuringTheSortKeepsItsPeriodAfterIt) {
    ASSERT_TRUE(windowState.visible) << "so timer 3 finds the program needed";
    ASSERT_NE(SetTimer(window, AutoExitTimer, 300, nullptr), 0u);
    ASSERT_TRUE(clickAndReachTheGate());
    pump(500);  // it fires during the sort
    ASSERT_TRUE(letTheSortEnd());
    int fired = 0;
    const DWORD until = GetTickCount() + 1000;
    MSG msg;
    while (GetTickCount() < until) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == window && msg.wParam == AutoExitTimer)
                ++fired;
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    KillTimer(window, AutoExitTimer);
    EXPECT_GE(fired, 1) << "the run kept for the sort's end";
    EXPECT_LE(fired, 6) << "every 300 ms for a second, and the one kept";
}

// The options sheet has no owner, so its questions are owned by the main
// window; disabled for a sort under one of them, the window would be enabled
// at the sort's end with the question still open. A click then sorts nothing.
TEST_F(ListSort, NoSortWhileTheOptionsSheetIsOpen) {
    optionsSheet.open = true;
    NMLISTVIEW click{};
    click.hdr.hwndFrom = mainChildren.listView;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iSubItem = 4;
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_FALSE(windowState.listSortRunning);
    EXPECT_TRUE(IsWindowEnabled(window));
    pump(200);
    EXPECT_EQ(textAt(1), "b") << "nothing moved";
    optionsSheet.open = false;
}

// Going to sleep and waking copy and follow the scheduler's slot places,
// which the worker moves with the records: both wait for the sort.
TEST_F(ListSort, SleepAndWakeWaitForTheSort) {
    for (const WPARAM event : {WPARAM{PBT_APMSUSPEND}, WPARAM{PBT_APMRESUMEAUTOMATIC}}) {
        SCOPED_TRACE(event);
        ResetEvent(gate.reached);
        ResetEvent(gate.release);
        if (event == PBT_APMRESUMEAUTOMATIC) {  // unsorted again, so the sort moves them
            DestroyWindow(window);
            openWindowOnUnsortedAlarms();
        }
        ASSERT_TRUE(clickAndReachTheGate());
        EXPECT_TRUE(returnsOnlyAfterTheSort([&] {
            SendMessageA(window, WM_POWERBROADCAST, event, 0);
        })) << "handled before the sort ended";
        EXPECT_FALSE(windowState.listSortRunning);
        EXPECT_TRUE(IsWindowEnabled(window));
    }
}

// Every way out waits for the rewrite to finish: the session's end, the
// window's destruction (Exit, "/r", a second start's "/x").
TEST_F(ListSort, TheEndOfTheProgramWaitsForTheSort) {
    const struct {
        const char* name;
        std::function<void(HWND)> end;
    } cases[] = {
        {"WM_QUERYENDSESSION", [](HWND w) { SendMessageA(w, WM_QUERYENDSESSION, 0, 0); }},
        {"DestroyWindow", [](HWND w) { DestroyWindow(w); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!IsWindow(window)) openWindowOnUnsortedAlarms();
        ResetEvent(gate.reached);
        ResetEvent(gate.release);
        ASSERT_TRUE(clickAndReachTheGate());
        EXPECT_TRUE(returnsOnlyAfterTheSort([&] { c.end(window); })) << "ended before the sort did";
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(DatabaseBusy.load());
        EXPECT_EQ(textAt(1), "a");
    }
}

}  // namespace
