#include "actions/wallpaper.h"

#include <string>

#include "actions/random_draw.h"
#include "platform/desktop.h"
#include "platform/thread.h"
#include "util/error_trace.h"
#include "util/text.h"

std::atomic<bool> wallpaperBusy{false};

bool startWallpaperChange(const char* folder) {
    // Claimed here rather than in the thread, so two alarms in quick
    // succession cannot both start a change.
    if (wallpaperBusy.exchange(true)) return false;
    if (platformStartThread(
            [copy = std::string(folder ? folder : "")] { changeWallpaper(copy.c_str()); }))
        return true;
    wallpaperBusy = false;
    recordError(ErrorThreadNotStarted);
    return false;
}

void changeWallpaper(const char* folder) {
    char path[kPathSize];
    copyText(folder, path);
    if (pickRandomFile(path, sizeof path, "/*.bmp") > 0) {
        platformSetWallpaper(path);
        platformStoreWallpaper(path);
    }
    wallpaperBusy = false;
}
