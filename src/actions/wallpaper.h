#pragma once
// The wallpaper change: a random bitmap of a folder becomes the desktop
// wallpaper, on a thread of its own so the alarm does not wait for it.
#include <atomic>

// True while a change runs; a second change in that time is dropped.
extern std::atomic<bool> wallpaperBusy;

// Claims wallpaperBusy and starts the change on a detached thread with its own
// copy of folder. False (nothing started) when a change is already running,
// or when no thread could be started (wallpaperBusy is given back and the
// error noted).
bool startWallpaperChange(const char* folder);
// The change itself, on the calling thread: picks a "/*.bmp" entry of folder,
// shows it and stores it for the user. Nothing happens for a folder without
// bitmaps. Clears wallpaperBusy at its end.
void changeWallpaper(const char* folder);
