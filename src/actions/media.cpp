#include "actions/media.h"

#include <mutex>

std::atomic<MediaHandle> mediaWindow{kNoMedia};
std::atomic<uint32_t> mediaLength{0};

namespace {

// Guards which window is the one (mediaWindow with its mediaLength). Held
// only to swap them, never across opening a window or asking it its
// position: those wait for the UI thread, which may itself be waiting here.
std::mutex mediaLock;

// Makes media (kNoMedia: none) the one window and returns the one it replaces.
MediaHandle replaceMediaWindow(MediaHandle media, uint32_t length) {
    std::lock_guard<std::mutex> hold(mediaLock);
    mediaLength = length;
    return mediaWindow.exchange(media);
}

}  // namespace

bool startMedia(const char* path) {
    MediaHandle media = platformOpenMedia(path);
    if (media == kNoMedia) {
        closeMediaWindow();
        return false;
    }
    // Two starts at once each open a window; each closes the one it
    // replaced, so one is left playing and nothing is left unclosed.
    const MediaHandle previous = replaceMediaWindow(media, platformMediaEnd(media));
    if (previous != kNoMedia) platformCloseMedia(previous);
    platformMediaPlay(media);
    return true;
}

void closeMediaWindow() {
    const MediaHandle media = replaceMediaWindow(kNoMedia, 0);
    if (media != kNoMedia) platformCloseMedia(media);
}

bool mediaPlaying() { return mediaWindow.load() != kNoMedia; }

bool closeMediaWindowIfFinished() {
    const MediaHandle media = mediaWindow.load();
    if (media == kNoMedia) return false;
    if (platformMediaPosition(media) != mediaLength.load()) return true;
    {
        // Closed only if it is still the one: a new start meanwhile stays.
        std::lock_guard<std::mutex> hold(mediaLock);
        MediaHandle expected = media;
        if (!mediaWindow.compare_exchange_strong(expected, kNoMedia)) return true;
        mediaLength = 0;
    }
    platformCloseMedia(media);
    return false;
}
