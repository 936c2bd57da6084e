#pragma once
// The column sort of "View All" on a worker thread. Rewriting the whole
// database takes far longer than a click may hold the UI thread, so the click
// takes DatabaseBusy and hands it to a worker, which sorts, gives the flag
// back and posts kListSortDone; the window then shows the rows in their new
// order and rescans. Meanwhile the window takes no input (it is disabled, as
// a modal dialog's owner is), a command that comes anyway (from the tray
// menu) and the window's timers run once the sort has ended, and what cannot
// wait in line (the end of the program or of the session, a second start's
// command) waits for the sort itself. A sort that lasts says so in the status
// bar and by the wait cursor.
#include <windows.h>

constexpr UINT kListSortDone = WM_APP + 4;

// LVN_COLUMNCLICK of the alarm list. True when the click sorts: on a worker
// thread, or here as before when no thread can be started. Never while the
// options sheet is open (its questions are owned by this window).
bool startListSort(HWND window, int column);
// kListSortDone, and timer 20 while the sort runs: once the worker has given
// the database back, the window is enabled again, the rows are shown in their
// new order, the alarms rescanned and the commands kept meanwhile posted
// again in their order.
void onListSortDone(HWND window);
void onListSortNoticeTimer(HWND window);
// Waits for a running sort and ends it as onListSortDone does; at once when
// none runs.
void finishListSort(HWND window);
// WM_COMMAND while a sort runs: kept for its end. True when kept.
bool keepCommandWhileSorting(WPARAM wParam, LPARAM lParam);
// WM_TIMER while a sort runs: every timer but the clock tick (which only
// shows, never waits) and the sort's own notice waits for the end, so
// nothing opens a dialog over the disabled window or reads records that
// move: it runs once just after the end, the timer keeping its own period
// (the scan's timers 1 and 2 are armed again by the rescan at the end
// instead). True when kept.
bool keepTimerWhileSorting(WPARAM id);
// WM_SETCURSOR: the wait cursor once the sort has lasted. True when set.
bool setListSortCursor();
