#include "actions/media.h"

std::atomic<MediaHandle> mediaWindow{kNoMedia};
std::atomic<uint32_t> mediaLength{0};

bool startMedia(const char* path) {
    closeMediaWindow();
    MediaHandle media = platformOpenMedia(path);
    if (media == kNoMedia) return false;
    mediaLength = platformMediaEnd(media);
    mediaWindow = media;
    platformMediaPlay(media);
    return true;
}

void closeMediaWindow() {
    MediaHandle media = mediaWindow.exchange(kNoMedia);
    mediaLength = 0;
    if (media != kNoMedia) platformCloseMedia(media);
}

bool mediaPlaying() { return mediaWindow.load() != kNoMedia; }

bool closeMediaWindowIfFinished() {
    MediaHandle media = mediaWindow.load();
    if (media == kNoMedia) return false;
    if (platformMediaPosition(media) != mediaLength.load()) return true;
    closeMediaWindow();
    return false;
}
