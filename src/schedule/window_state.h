#pragma once
// The main window's state as the scheduler reads and sets it. The window
// code owns the window; these flags are plain data so portable code can
// follow it (UI thread only).
extern bool WindowVisible;         // shown (true) or hidden to the tray
extern bool ListRefreshRequested;  // the next clock tick rebuilds the list and scans
extern int StealthState;           // "/s": 1 until the tray icon is removed, then 2
