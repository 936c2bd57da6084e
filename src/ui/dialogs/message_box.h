#pragma once
// MessageBoxDialog: the program's own message box (dialog template 1005) for
// messages, confirmations, one-line questions and the search navigator.
//
// Use: fill the request variables, call showMessageBox(owner), read boxResult
// (and, in input mode, your own buffer).
//
//     boxMode = BoxConfirm;
//     boxLine2 = "Confirm?";
//     if (showMessageBox(owner) == 1) ...
//
// Threads: several threads may show boxes at the same time (the main window, a
// notification dialog asking its maths question, the search navigator). The
// request variables are therefore per thread: each box runs modally on the
// thread that calls showMessageBox, and its dialog procedure runs on that same
// thread, so a box only ever reads the request of its own thread. On entry the
// request is copied into the dialog's private state (passed through
// DialogBoxParamA and kept in DWLP_USER), so nothing another thread does can
// change a box that is already open. messageBoxOpen is the one process-wide
// piece: the number of boxes open in any thread.
#include <windows.h>

#include <atomic>
#include <cstdint>

// MessageBoxMode and MessageBoxAnswer.
#include "util/user_interface.h"

// Private messages the navigator posts to its target window.
constexpr UINT kSearchNext = WM_USER + 9;       // 1033
constexpr UINT kSearchPrevious = WM_USER + 16;  // 1040

// Request variables of the calling thread. All but boxResult are cleared when
// the box ends (mode 0, lines none, boxAutoClose 0), so a caller sets them
// right before showing the box.
extern thread_local int boxMode;
extern thread_local const char* boxLine1;  // none (nullptr) shows an empty line
extern thread_local const char* boxLine2;
// In BoxInput mode: the caller's writable buffer of at least 300 bytes, read
// as the initial input and written with the final input (at most 299
// characters and the terminator) when a button, Enter or Escape ends the box
// (not when it closes itself).
extern thread_local const char* boxLine3;
// In BoxNavigator mode line 4 shows searchStatus after each step.
extern thread_local const char* boxLine4;
extern thread_local int boxAutoClose;  // seconds until the box closes itself; 0 = never
// Out: 1 first button (Enter), 2 second or third button (Escape), 0 closed by
// its timer. In BoxNavigator mode, in: the window (HWND) that receives
// kSearchNext / kSearchPrevious.
extern thread_local intptr_t boxResult;

// Number of message boxes open in the whole process; true while any is open.
extern std::atomic<int> messageBoxOpen;

// Text of the alarm editor's last search step; the navigator shows it in line 4
// 100 ms after each "Next" or "Previous".
constexpr int kSearchStatusSize = 600;
extern char searchStatus[kSearchStatusSize];
// searchStatus is written by the editor and read by the navigator's thread:
// both through these, under one lock.
void setSearchStatus(const char* text);
void copySearchStatus(char* out, size_t size);

// Runs the box described by the calling thread's request modally, owned by
// owner (may be null). Returns the new boxResult.
intptr_t showMessageBox(HWND owner);

// Makes an open search navigator send its requests to target from now on (the
// alarm editor claims a navigator that outlived its previous editor). Returns
// false when no navigator is open.
bool retargetSearchNavigator(HWND target);
// Brings the open navigator in front of target when it steps target (asked
// when target becomes active, so the navigator never ends up behind it).
void raiseSearchNavigatorAbove(HWND target);
