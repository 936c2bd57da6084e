#pragma once
// MessageBoxDialog: the program's own message box (dialog template 1005) for
// messages, confirmations, one-line questions and the search navigator.
//
// Use: fill the request, call showMessageBox(owner), read boxRequest.result
// (and, in input mode, your own buffer).
//
//     boxRequest.mode = BoxConfirm;
//     boxRequest.line2 = "Confirm?";
//     if (showMessageBox(owner) == 1) ...
//
// Threads: several threads may show boxes at the same time (the main window, a
// notification dialog asking its maths question, the search navigator). The
// request is therefore per thread: each box runs modally on the
// thread that calls showMessageBox, and its dialog procedure runs on that same
// thread, so a box only ever reads the request of its own thread. On entry the
// request is copied into the dialog's private state (passed through
// DialogBoxParamA and kept in DWLP_USER), so nothing another thread does can
// change a box that is already open. messageBoxes is the process-wide part:
// the number of boxes open in any thread, the navigator and its search text.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// MessageBoxMode and MessageBoxAnswer.
#include "util/user_interface.h"

// Private messages the navigator posts to its target window.
constexpr UINT kSearchNext = WM_USER + 9;       // 1033
constexpr UINT kSearchPrevious = WM_USER + 16;  // 1040

// The request of the calling thread. All but result are cleared when the box
// ends (mode 0, lines none, autoClose 0), so a caller sets them right before
// showing the box.
struct BoxRequest {
    int mode = BoxMessage;
    const char* line1 = nullptr;  // none (nullptr) shows an empty line
    const char* line2 = nullptr;
    // In BoxInput mode: the caller's writable buffer of at least 300 bytes,
    // read as the initial input and written with the final input (at most
    // 299 characters and the terminator) when a button, Enter or Escape ends
    // the box (not when it closes itself).
    const char* line3 = nullptr;
    // In BoxNavigator mode line 4 shows the search status after each step.
    const char* line4 = nullptr;
    int autoClose = 0;  // seconds until the box closes itself; 0 = never
    // Out: 1 first button (Enter), 2 second or third button (Escape), 0
    // closed by its timer. In BoxNavigator mode, in: the window (HWND) that
    // receives kSearchNext / kSearchPrevious.
    intptr_t result = 0;
};
extern thread_local BoxRequest boxRequest;

// Text of the alarm editor's last search step; the navigator shows it in line 4
// 100 ms after each "Next" or "Previous".
constexpr int kSearchStatusSize = 600;

// The process-wide part: one instance (messageBoxes) owned by this module.
struct MessageBoxesState {
    // Number of message boxes open in the whole process; true while any is open.
    std::atomic<int> open{0};
    // The navigator open at the moment, if any (the editor may claim it).
    std::atomic<HWND> navigator{nullptr};
    // Written by the editor and read by the navigator's thread, both through
    // setSearchStatus and copySearchStatus, under searchStatusLock.
    char searchStatus[kSearchStatusSize] = {};
    std::mutex searchStatusLock;
};
extern MessageBoxesState messageBoxes;

void setSearchStatus(const char* text);
void copySearchStatus(char* out, size_t size);

// Runs the box described by the calling thread's request modally, owned by
// owner (may be null). Returns the new boxRequest.result.
intptr_t showMessageBox(HWND owner);

// Makes an open search navigator send its requests to target from now on (the
// alarm editor claims a navigator that outlived its previous editor). Returns
// false when no navigator is open.
bool retargetSearchNavigator(HWND target);
// Brings the open navigator in front of target when it steps target (asked
// when target becomes active, so the navigator never ends up behind it).
void raiseSearchNavigatorAbove(HWND target);
