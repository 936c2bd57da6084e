#pragma once
// The one media playback window: a new media alarm opens its own window and
// closes the one that played. Touched from the UI thread and from
// notification dialog threads; the swap of the one window is made under a
// lock of its own, so two starts at once leave one window, not an orphan.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/media.h"

// The one window and what it plays: one instance (mediaPlayer) owned by this module.
struct MediaPlayer {
    std::atomic<MediaHandle> window{kNoMedia};
    // End position of what window plays; 0 when nothing plays.
    std::atomic<uint32_t> length{0};
    // Guards which window is the one (window with its length). Held only to
    // swap them, never across opening a window or asking it its position:
    // those wait for the UI thread, which may itself be waiting here.
    std::mutex lock;
};
extern MediaPlayer mediaPlayer;

// Opens path in a new window, closes the one that played, if any, and plays
// the new one. False (the old one closed too) when the window could not load path.
bool startMedia(const char* path);
// Closes the window (whichever alarm started it); its length becomes 0.
void closeMediaWindow();
// True while a media window is open.
bool mediaPlaying();
// For the tray menu: a window whose playback has reached its end is closed.
// True when a window is still open afterwards.
bool closeMediaWindowIfFinished();
