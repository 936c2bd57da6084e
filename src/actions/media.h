#pragma once
// The one media playback window: a new media alarm opens its own window and
// closes the one that played. Touched from the UI thread and from
// notification dialog threads; the swap of the one window is made under a
// lock of its own, so two starts at once leave one window, not an orphan.
#include <atomic>
#include <cstdint>

#include "platform/media.h"

extern std::atomic<MediaHandle> mediaWindow;
// End position of what mediaWindow plays; 0 when nothing plays.
extern std::atomic<uint32_t> mediaLength;

// Opens path in a new window, closes the one that played, if any, and plays
// the new one. False (the old one closed too) when the window could not load path.
bool startMedia(const char* path);
// Closes mediaWindow (whichever alarm started it); mediaLength becomes 0.
void closeMediaWindow();
// True while a media window is open.
bool mediaPlaying();
// For the tray menu: a window whose playback has reached its end is closed.
// True when a window is still open afterwards.
bool closeMediaWindowIfFinished();
