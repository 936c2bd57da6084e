#include "core/list_sort.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "platform/thread.h"
#include "schedule/alarm_list.h"
#include "schedule/window_state.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/main_children.h"
#include "util/error_trace.h"
#include "util/user_interface.h"

namespace {

constexpr const char* kSortingNote = "Sorting the alarms...";
constexpr const char* kNotSortedNote = "Not sorted: alarms due now are still to run.";

// The running sort, as the UI thread sees it; windowState.listSortRunning
// says whether there is one. The worker touches nothing here but the event
// and its answer.
struct ListSortJob {
    HANDLE finished = nullptr;        // manual reset; set once the worker gave the database back
    HWND focus = nullptr;             // the keyboard focus, taken away by the disabling
    bool noticed = false;             // the status note and the wait cursor are shown
    std::vector<MSG> commands;        // WM_COMMANDs given meanwhile, in their order
    std::vector<WPARAM> timers;       // the timers that fired meanwhile
    std::atomic<bool> sorted{false};  // the worker's answer, read after the event
};
ListSortJob job;

bool cursorOver(HWND window) {
    POINT at{};
    if (!GetCursorPos(&at)) return false;
    const HWND under = WindowFromPoint(at);
    return under == window || IsChild(window, under);
}

// The worker's end, on the UI thread.
void endListSortHere(HWND window) {
    windowState.listSortRunning = false;
    KillTimer(window, ListSortNoticeTimer);
    EnableWindow(window, TRUE);
    if (job.focus && IsWindow(job.focus) && GetActiveWindow() == window) SetFocus(job.focus);
    job.focus = nullptr;
    if (std::exchange(job.noticed, false)) {
        showStatusNote("");  // the alarm count again
        if (cursorOver(window)) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    }
    // The rows in their new order now rather than at the next clock tick; the
    // refresh rescans, since slots moved. When it could not take the database
    // the rescan timer finds the next alarm, as after any sort.
    windowState.listRefreshRequested = true;
    SendMessageA(window, WM_TIMER, ClockTickTimer, 0);
    if (windowState.listRefreshRequested) endListSort();
    // Each timer that fired meanwhile runs once now; the timer itself kept
    // its own period. Timers 1 and 2 are the scan's, which the refresh above
    // (or the rescan it asks for) arms again for their real times: a timer 1
    // run now could start an alarm before it is due.
    for (const WPARAM id : std::exchange(job.timers, {}))
        if (id != AlarmTimer && id != RescanTimer) PostMessageA(window, WM_TIMER, id, 0);
    for (const MSG& command : std::exchange(job.commands, {}))
        PostMessageA(window, command.message, command.wParam, command.lParam);
    if (!job.sorted) showStatusNote(kNotSortedNote);
}

bool workerFinished() { return WaitForSingleObject(job.finished, 0) == WAIT_OBJECT_0; }

}  // namespace

bool startListSort(HWND window, int column) {
    // The options sheet has no owner, so its questions are owned by this
    // window: disabled for the sort under one of them, it would be enabled
    // at the sort's end while the question is still open.
    if (optionsSheet.open) return false;
    const uint32_t field = beginListSort(column);
    if (field == 0) return false;
    // DatabaseBusy is ours from here until runListSort gives it back.
    if (!job.finished) job.finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool started = false;
    if (job.finished) {
        ResetEvent(job.finished);
        windowState.listSortRunning = true;
        const HANDLE finished = job.finished;
        started = platformStartThread([window, field, finished] {
            job.sorted = runListSort(field);
            SetEvent(finished);
            PostMessageA(window, kListSortDone, 0, 0);
        });
    }
    if (!started) {
        // No thread: the sort on this thread, as it always ran.
        windowState.listSortRunning = false;
        recordError(ErrorThreadNotStarted);
        const bool sorted = runListSort(field);
        endListSort();
        if (!sorted) showStatusNote(kNotSortedNote);
        return true;
    }
    job.focus = GetFocus();
    EnableWindow(window, FALSE);
    SetTimer(window, ListSortNoticeTimer, kListSortNoticeMs, nullptr);
    return true;
}

void onListSortDone(HWND window) {
    // Only once the worker is done: the message of a sort that finishListSort
    // ended may come while the next one runs.
    if (windowState.listSortRunning && workerFinished()) endListSortHere(window);
}

void onListSortNoticeTimer(HWND window) {
    if (!windowState.listSortRunning) {
        KillTimer(window, ListSortNoticeTimer);
        return;
    }
    // The worker's message is the usual way to learn of its end; the timer
    // looks too, so a message that could not be posted leaves nothing disabled.
    if (workerFinished()) {
        endListSortHere(window);
        return;
    }
    // Shown again each second: a status note goes away by itself after a while.
    showStatusNote(kSortingNote);
    if (std::exchange(job.noticed, true)) return;
    SetTimer(window, ListSortNoticeTimer, kListSortNoticeAgainMs, nullptr);
    if (cursorOver(window)) SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void finishListSort(HWND window) {
    if (!windowState.listSortRunning) return;
    WaitForSingleObject(job.finished, INFINITE);
    endListSortHere(window);
}

bool keepCommandWhileSorting(WPARAM wParam, LPARAM lParam) {
    if (!windowState.listSortRunning) return false;
    job.commands.push_back(MSG{nullptr, WM_COMMAND, wParam, lParam, 0, {}});
    return true;
}

bool keepTimerWhileSorting(WPARAM id) {
    if (!windowState.listSortRunning || id == ClockTickTimer || id == ListSortNoticeTimer)
        return false;
    if (std::find(job.timers.begin(), job.timers.end(), id) == job.timers.end())
        job.timers.push_back(id);
    return true;
}

bool setListSortCursor() {
    if (!windowState.listSortRunning || !job.noticed) return false;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    return true;
}
