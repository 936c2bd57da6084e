#include "actions/media.h"

MediaPlayer mediaPlayer;

namespace {

// Makes media (kNoMedia: none) the one window and returns the one it replaces.
MediaHandle replaceMediaWindow(MediaHandle media, uint32_t length) {
    std::lock_guard<std::mutex> hold(mediaPlayer.lock);
    mediaPlayer.length = length;
    return mediaPlayer.window.exchange(media);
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

bool mediaPlaying() { return mediaPlayer.window.load() != kNoMedia; }

bool closeMediaWindowIfFinished() {
    const MediaHandle media = mediaPlayer.window.load();
    if (media == kNoMedia) return false;
    if (platformMediaPosition(media) != mediaPlayer.length.load()) return true;
    {
        // Closed only if it is still the one: a new start meanwhile stays.
        std::lock_guard<std::mutex> hold(mediaPlayer.lock);
        MediaHandle expected = media;
        if (!mediaPlayer.window.compare_exchange_strong(expected, kNoMedia)) return true;
        mediaPlayer.length = 0;
    }
    platformCloseMedia(media);
    return false;
}
