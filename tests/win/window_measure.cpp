// "--measure-window N": times the main window's work on the UI thread over a
// database of N alarms (the clock tick's list rebuild in views 0 and 1, the
// preview refresh, the editor's open and Next, the live tray tip) and prints
// the figures. A benchmark, never a test: nothing here passes or fails.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "core/app_state.h"
#include "core/main_window.h"
#include "data_files.h"
#include "platform/clock.h"
#include "program_state.h"
#include "schedule/alarm_list.h"
#include "schedule/alarm_scan.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/tray.h"
#include "util/text.h"
#include "util/version.h"

namespace {

double millisecondsOf(const std::function<void()>& work, int runs = 2) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QueryPerformanceCounter(&start);
        work();
        QueryPerformanceCounter(&end);
        const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
        if (ms < best) best = ms;
    }
    return best;
}

}  // namespace

int measureWindow(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "--measure-window") != 0) return -1;
    const int count = std::atoi(argv[2]);
    TempDirectory tmp("tockwise-measure");
    resetProgramState();
    applyDefaults();
    copyText(tmp.program().c_str(), dataDirectory);
    copyText(tmp.program().c_str(), programDirectory);
    settings.showStatusBar = 1;
    const TimeValue now = localNowValue();
    std::vector<AlarmSpec> alarms;
    for (int i = 0; i < count; ++i) {
        alarms.push_back({.time = now + kTimeMinute + (i % 40000) * (kTimeDay / 1000),
                          .text = "Measured alarm " + std::to_string(i)});
    }
    if (!openAlarmDatabase(tmp.host() + "sTokAlm.dat", alarms, count > 65530 ? 65535 : 0)) {
        std::printf("could not write the database\n");
        return 1;
    }

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = appInstance;
    windowClass.lpszClassName = "AlarmBoxMeasured";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "AlarmBoxMeasured", TOCKWISE_TITLE, WS_OVERLAPPEDWINDOW, 30,
                                  30, 720, 420, nullptr, nullptr, appInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    scanAlarms();

    std::printf("%d alarms, best of 3 runs, ms on the UI thread:\n", count);
    std::printf("  scan: %.1f\n", millisecondsOf([] { scanAlarms(); }));
    for (uint32_t view : {0u, 1u}) {
        settings.currentView = view;
        std::printf("  rows of view %u as data: %.1f\n", view, millisecondsOf([] {
                        acquireDatabase();
                        alarmListRows();
                        releaseDatabase();
                    }));
    }
    for (uint32_t view : {0u, 1u}) {
        settings.currentView = view;
        const double ms = millisecondsOf([&] {
            ListRefreshRequested = true;
            SendMessageA(window, WM_TIMER, ClockTickTimer, 0);
        });
        std::printf("  clock tick list rebuild, view %u (%d rows): %.1f\n", view,
                    static_cast<int>(SendMessageA(alarmList, LVM_GETITEMCOUNT, 0, 0)), ms);
    }
    settings.currentView = 0;
    std::printf("  preview refresh (timer 18): %.1f\n",
                millisecondsOf([&] { SendMessageA(window, WM_TIMER, PreviewRefreshTimer, 0); }));
    currentSlot = firstRecord();
    HWND editor = nullptr;
    std::printf("  editor opened and loaded: %.1f\n", millisecondsOf([&] {
                    if (editor) DestroyWindow(editor);
                    editor = createAlarmEditor(window);
                }));
    std::printf("  editor Next (save, move, load): %.1f\n",
                millisecondsOf([&] { SendMessageA(editor, WM_COMMAND, 9, 0); }));
    DestroyWindow(editor);
    settings.trayTipMode = 2;
    std::printf("  live tray tip: %.1f\n", millisecondsOf([&] {
                    SendMessageA(window, TrayCallbackMessage, 0, WM_MOUSEMOVE);
                }));
    DestroyWindow(window);
    closeFile(recordFile.file);
    return 0;
}
