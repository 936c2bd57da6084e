#pragma once
// The one media playback window: a new media alarm closes the window that
// plays and opens its own. Touched from the UI thread and from notification
// dialog threads; every change replaces the whole value.
#include <atomic>
#include <cstdint>

#include "platform/media.h"

extern std::atomic<MediaHandle> mediaWindow;
// End position of what mediaWindow plays; 0 when nothing plays.
extern std::atomic<uint32_t> mediaLength;

// Closes the playing window, if any, then opens path in a new one and plays
// it. False when the window could not load path.
bool startMedia(const char* path);
// Closes mediaWindow (whichever alarm started it); mediaLength becomes 0.
void closeMediaWindow();
// True while a media window is open.
bool mediaPlaying();
// For the tray menu: a window whose playback has reached its end is closed.
// True when a window is still open afterwards.
bool closeMediaWindowIfFinished();
