#include "actions/wallpaper.h"

#include <string>
#include <thread>

#include "actions/random_draw.h"
#include "platform/desktop.h"
#include "util/text.h"

std::atomic<bool> wallpaperBusy{false};

bool startWallpaperChange(const char* folder) {
    // Claimed here rather than in the thread, so two alarms in quick
    // succession cannot both start a change.
    if (wallpaperBusy.exchange(true)) return false;
    std::thread([copy = std::string(folder ? folder : "")] {
        changeWallpaper(copy.c_str());
    }).detach();
    return true;
}

void changeWallpaper(const char* folder) {
    char path[600];
    copyText(folder, path);
    if (pickRandomFile(path, sizeof path, "/*.bmp") > 0) {
        platformSetWallpaper(path);
        platformStoreWallpaper(path);
    }
    wallpaperBusy = false;
}
