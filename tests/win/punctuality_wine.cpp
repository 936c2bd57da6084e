// Punctuality of alarms under Wine: twenty "Run File" alarms a second and a
// half apart, armed and fired by the real main window procedure and
// scheduler, and the lateness from each alarm's due time to the entry of
// executeAction. Reported, never judged: run by scripts/test.sh after the
// Windows tests. Each alarm runs "cmd.exe /c exit", which does nothing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "actions/execute_action.h"
#include "core/alarm_execution.h"
#include "core/main_window.h"
#include "core/user_interface_win32.h"
#include "data_files.h"
#include "platform/clock.h"
#include "program_state.h"
#include "schedule/alarm_runner.h"
#include "schedule/alarm_scan.h"
#include "schedule/scheduler_state.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/notification_dialog.h"
#include "util/text.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

constexpr int kAlarms = 20;
constexpr TimeValue kFirstDelay = 2 * kTimeSecond;
constexpr TimeValue kSpacing = 15 * kTimeSecond / 10;

// Entry i belongs to the alarm in slot i + 1.
std::vector<TimeValue> dueTimes;
std::vector<double> latenessMs;

// The local time now to the 100-ns unit, in the alarms' own reckoning.
TimeValue preciseLocalNow() {
    FILETIME utc;
    FILETIME local;
    GetSystemTimePreciseAsFileTime(&utc);
    FileTimeToLocalFileTime(&utc, &local);
    return makeTime(local.dwLowDateTime, local.dwHighDateTime);
}

// Called by the alarm runner in place of executeAction. It reads the clock before anything else,
// so the time taken to start the program is not counted, then passes the slot on.
void probeExecuteAction(int32_t slot) {
    const TimeValue entered = preciseLocalNow();
    if (slot >= 1 && slot <= kAlarms) {
        const TimeValue due = dueTimes[static_cast<size_t>(slot - 1)];
        // The signed cast lets an alarm that runs early come out negative. The units are 100 ns,
        // so 25000 of them give 2.5 ms.
        latenessMs.push_back(static_cast<double>(static_cast<int64_t>(entered - due)) / 10000.0);
    }
    executeAction(slot);
}

}  // namespace

int main() {
    app.instance = GetModuleHandleA(nullptr);
    installWin32UserInterface();
    resetProgramState();
    TempDirectory tmp("tockwise-punctuality");
    if (!tmp.ok()) return 1;
    // Both directories point into the temporary one, so the run works on its own files.
    copyText(tmp.program().c_str(), dataLocations.dataDirectory);
    copyText(tmp.program().c_str(), dataLocations.programDirectory);
    settings.alarmsEnabled = 1;

    app.mainWindow = createMainWindowUnderTest();
    if (!app.mainWindow) return 1;
    installAlarmExecution();
    installAlarmRunner({startNotificationThread, probeExecuteAction});

    const TimeValue start = localNowValue();
    settings.lastScanTime = start;
    // The zero alarm takes slot 0, which puts the timed ones in slots 1 to 20 as the probe
    // expects.
    std::vector<AlarmSpec> alarms = {zeroAlarm()};
    for (int i = 0; i < kAlarms; ++i) {
        dueTimes.push_back(start + kFirstDelay + static_cast<TimeValue>(i) * kSpacing);
        alarms.push_back({.repeatType = RepeatJustOnce,
                          .time = dueTimes.back(),
                          .text = "Punctuality",
                          .target = "C:\\windows\\system32\\cmd.exe",
                          .parameters = "/c exit",
                          .action = ActionRunFile});
    }
    if (!openAlarmDatabase(tmp.host() + "sTokAlm.dat", alarms)) return 1;
    scheduler.state = Normal;
    scanAlarms();

    // 2000 + 30000 + 15000 = 47000 ms, which leaves 16.5 seconds after the last due time.
    const DWORD deadline = GetTickCount() + 2000 + kAlarms * 1500 + 15000;
    MSG msg;
    while (latenessMs.size() < size_t(kAlarms) && GetTickCount() < deadline) {
        // The wait ends after 100 ms at the latest so that the deadline is checked again. The
        // inner loop must empty the queue, because messages already seen there do not wake the
        // next wait.
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
    }
    DestroyWindow(app.mainWindow);
    closeFile(recordFile.file);

    if (latenessMs.empty()) {
        std::printf("punctuality: no alarm ran\n");
        return 1;
    }
    // Sorting a copy keeps the order of arrival for the list printed last.
    std::vector<double> sorted = latenessMs;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // With all 20 samples this is the mean of sorted[9] and sorted[10].
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    std::printf(
        "punctuality under Wine: %zu of %d \"Run File\" alarms ran; lateness from due time "
        "to executeAction: median %.1f ms, worst %.1f ms, best %.1f ms\n",
        n, kAlarms, median, sorted.back(), sorted.front());
    std::printf("each (ms):");
    for (double ms : latenessMs) std::printf(" %.1f", ms);
    std::printf("\n");
    // Only a missing alarm fails the run; lateness, however large, does not change the exit code.
    return n == size_t(kAlarms) ? 0 : 1;
}
