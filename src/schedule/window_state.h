#pragma once
// The main window's state as the scheduler reads and sets it. The window
// code owns the window; these flags are plain data so portable code can
// follow it (UI thread only). One instance (windowState) owned by this module.
struct WindowState {
    bool visible = false;               // shown (true) or hidden to the tray
    bool listRefreshRequested = false;  // the next clock tick rebuilds the list and scans
    int stealthState = 0;               // "/s": 1 until the tray icon is removed, then 2
    // The list's sort holds the database on a worker thread until it ends; a
    // scan meanwhile does not wait for it (the sort's end asks for one).
    bool listSortRunning = false;
};
extern WindowState windowState;
