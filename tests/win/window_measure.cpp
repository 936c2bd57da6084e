// "--measure-window N [RUNS]": times the main window's work on the UI thread
// over a database of N alarms (the clock tick's list rebuild in views 0 and
// 1; the column sort by text, whose rewrite runs on a worker thread: the UI
// thread's part and the time until its rows show, and the rewrite alone
// beside a copy of the database file, plain and flushed as the program's
// copies are; the preview refresh, the editor's opening, after a scan and
// after a status write, and its Next, the live tray tip) and prints each
// step's median and fastest of RUNS runs (5 unless given). A benchmark,
// never a test: nothing here passes or fails.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "data_files.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "program_state.h"
#include "schedule/alarm_list.h"
#include "schedule/alarm_scan.h"
#include "schedule/window_state.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/tray.h"
#include "util/text.h"
#include "util/version.h"

namespace {

int runs = 5;

double millisecondsNow() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Prints the median and the fastest of times.
void report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("  %-44s %8.1f %8.1f\n", what, times[times.size() / 2], times.front());
    std::fflush(stdout);
}

// Runs work `runs` times (prepare, untimed, before each) and prints the median
// and the fastest run.
void measure(const char* what, const std::function<void()>& work,
             const std::function<void()>& prepare = nullptr) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        const double start = millisecondsNow();
        work();
        times.push_back(millisecondsNow() - start);
    }
    report(what, times);
}

// One column sort, which runs on a worker thread: the click's own time on
// the UI thread, the handling of the sort's end (the rows refreshed, the
// rescan), the paint of the new rows, every message the UI thread ran from
// the click to that paint added up (the time it was busy for the sort;
// waiting for messages is not counted) and the longest of them, and the time
// from the click until the sorted rows are painted.
struct SortTimes {
    double click = 0, end = 0, paint = 0, busy = 0, longest = 0, shown = 0;
};

SortTimes sortAndWait(HWND window, const std::function<void()>& click) {
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);  // nothing left over
    SortTimes t;
    const double start = millisecondsNow();
    click();
    t.click = t.busy = t.longest = millisecondsNow() - start;
    while (windowState.listSortRunning) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const double before = millisecondsNow();
            DispatchMessageA(&msg);
            const double took = millisecondsNow() - before;
            t.busy += took;
            t.longest = std::max(t.longest, took);
            if (!windowState.listSortRunning) {
                t.end = took;
                break;
            }
        }
    }
    const double before = millisecondsNow();
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    t.shown = millisecondsNow() - start;
    t.paint = t.shown - (before - start);
    t.busy += t.paint;
    t.longest = std::max(t.longest, t.paint);
    return t;
}

}  // namespace

int measureWindow(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "--measure-window") != 0) return -1;
    const int count = std::atoi(argv[2]);
    if (argc > 3) runs = std::max(1, std::atoi(argv[3]));
    TempDirectory tmp("tockwise-measure");
    resetProgramState();
    applyDefaults();
    copyText(tmp.program().c_str(), dataLocations.dataDirectory);
    copyText(tmp.program().c_str(), dataLocations.programDirectory);
    settings.showStatusBar = 1;
    const TimeValue now = localNowValue();
    std::vector<AlarmSpec> alarms;
    for (int i = 0; i < count; ++i) {
        alarms.push_back({.time = now + kTimeMinute + (i % 40000) * (kTimeDay / 1000),
                          .text = "Measured alarm " + std::to_string(i)});
    }
    if (!openAlarmDatabase(tmp.host() + "sTokAlm.dat", alarms, 0)) {
        std::printf("could not write the database\n");
        return 1;
    }

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = app.instance;
    windowClass.lpszClassName = "AlarmBoxMeasured";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "AlarmBoxMeasured", TOCKWISE_TITLE, WS_OVERLAPPEDWINDOW, 30,
                                  30, 720, 420, nullptr, nullptr, app.instance, nullptr);
    ShowWindow(window, SW_SHOW);
    scanAlarms();

    std::printf("%d alarms, ms on the UI thread over %d runs:   median  fastest\n", count, runs);
    measure("scan", [] { scanAlarms(); });
    for (uint32_t view : {0u, 1u}) {
        settings.currentView = view;
        const std::string what =
            "clock tick list rebuild, " + std::string(view == 0 ? "Next Alarms" : "View All");
        measure(what.c_str(), [&] {
            windowState.listRefreshRequested = true;
            SendMessageA(window, WM_TIMER, ClockTickTimer, 0);
        });
    }
    // The column sort by text in View All, each run on records the sort by
    // time (untimed) has put out of that order; the yardstick is a copy of the
    // same file.
    settings.currentView = 1;
    NMLISTVIEW click{};
    click.hdr.hwndFrom = mainChildren.listView;
    click.hdr.code = LVN_COLUMNCLICK;
    const auto sortBy = [&](int column) {
        return sortAndWait(window, [&] {
            click.iSubItem = column;
            SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
        });
    };
    std::vector<double> clicks, ends, paints, busy, longest, shown;
    for (int i = 0; i < runs; ++i) {
        sortBy(2);
        const SortTimes t = sortBy(4);
        clicks.push_back(t.click);
        ends.push_back(t.end);
        paints.push_back(t.paint);
        busy.push_back(t.busy);
        longest.push_back(t.longest);
        shown.push_back(t.shown);
    }
    report("column sort by text, UI thread busy in all", busy);
    report("  the click", clicks);
    report("  its end (rows refreshed, rescan)", ends);
    report("  the new rows painted", paints);
    report("  the longest message meanwhile", longest);
    report("  click to sorted rows shown (not UI time)", shown);
    // The rewrite itself, the part the copies below are its yardstick for:
    // sortByField on this thread, each run on records the sort by time has
    // put out of the text's order.
    measure(
        "  the sort alone (sortByField)", [] { sortByField(columnSortField(4)); },
        [] { sortByField(columnSortField(2)); });
    const std::string database = tmp.program() + "sTokAlm.dat", copy = tmp.program() + "copy.dat";
    measure("  a copy of the database file",
            [&] { CopyFileA(database.c_str(), copy.c_str(), FALSE); });
    // The sort's own floor: its new file must be on the disk before it
    // takes the database's place, as the program's copies are.
    measure("  a copy, flushed before it takes its place",
            [&] { fileCopy(database.c_str(), copy.c_str(), true); });
    // The preview in its own view, whose calendar and lines it fills; the
    // view chosen as the user chooses it.
    const auto chooseView = [&](uint32_t view) {
        SendMessageA(mainChildren.viewList, CB_SETCURSEL, view, 0);
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(kViewListId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(mainChildren.viewList));
    };
    chooseView(ViewPreview);
    measure("preview refresh (timer 18)",
            [&] { SendMessageA(window, WM_TIMER, PreviewRefreshTimer, 0); });
    chooseView(ViewNextAlarms);
    editorTarget.slot = firstRecord();
    HWND editor = nullptr;
    const auto closeEditor = [&] {
        if (editor) DestroyWindow(editor);
        editor = nullptr;
    };
    // The editor opened as the window opens it: the sort above ends with a
    // rescan (asked for by its end, left out of "the sort alone"), as every
    // change the program makes does. Then the same with a status written
    // since the last scan (the same status again: nothing else changes).
    scanAlarms();
    measure(
        "editor opened and loaded", [&] { editor = createAlarmEditor(window); }, closeEditor);
    measure(
        "  the same, a status written since the scan", [&] { editor = createAlarmEditor(window); },
        [&] {
            closeEditor();
            setStatus(editorTarget.slot, StatusInUse);
        });
    scanAlarms();  // its saves write fields only: the count stays the scan's
    measure("editor Next (save, move, load)", [&] { SendMessageA(editor, WM_COMMAND, 9, 0); });
    DestroyWindow(editor);
    settings.trayTipMode = 2;
    measure("live tray tip", [&] { SendMessageA(window, TrayCallbackMessage, 0, WM_MOUSEMOVE); });
    DestroyWindow(window);
    closeFile(recordFile.file);
    return 0;
}
