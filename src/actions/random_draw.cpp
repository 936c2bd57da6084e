#include "actions/random_draw.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/random.h"
#include "storage/settings.h"
#include "util/text.h"

namespace {

// Draws come from the UI thread, notification dialogs (the maths test) and
// the wallpaper thread; the fallback state must not be torn between them.
std::mutex drawLock;

// One step of the fallback generator, then r in 1..n (0 only for r's own reduction).
uint32_t fallbackDraw(uint32_t n) {
    std::lock_guard<std::recursive_mutex> hold(settingsLock);
    uint32_t& state = settings.wallpaperSeed;
    if (state != 0) {
        state = ((state * state) & 0xFFFF) >> 1;
        state += platformTickCount() & 0xFF;
    } else {
        uint32_t ticks = platformTickCount();
        state = (ticks * ticks) & 0xFFFF;
    }
    uint32_t r = (state * n) >> 12;
    while (r > n) r -= n;
    return r;
}

}  // namespace

uint32_t randomDraw(uint32_t n) {
    if (n == 0) n = 1;
    std::lock_guard<std::mutex> hold(drawLock);
    uint32_t bytes = 0;
    uint32_t r;
    if (platformRandomBytes(&bytes, sizeof bytes)) {
        r = bytes % n;
        std::lock_guard<std::recursive_mutex> hold(settingsLock);
        settings.wallpaperSeed = r;
    } else {
        r = fallbackDraw(n);
    }
    return r == 0 ? 1 : r;
}

uint32_t randomIndex(uint32_t count) {
    if (count <= 1) return 0;
    std::lock_guard<std::mutex> hold(drawLock);
    // Values at or above the last whole multiple of count would favour the low
    // indexes; draw again for those (rarely more than once).
    const uint32_t limit = UINT32_MAX - UINT32_MAX % count;
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint32_t bytes = 0;
        if (!platformRandomBytes(&bytes, sizeof bytes)) break;
        if (bytes < limit) return bytes % count;
    }
    uint32_t r = fallbackDraw(count);
    return r == 0 ? 0 : r - 1;
}

size_t pickRandomFile(char* path, size_t size, const char* mask) {
    char pattern[1200];
    if (!joinText(pattern, sizeof pattern, path, mask)) return 0;

    // A list that grows with the folder: every entry is a candidate.
    std::vector<std::string> names;
    platformListDirectory(pattern, &names);
    std::vector<const std::string*> candidates;
    candidates.reserve(names.size());
    for (const std::string& name : names)
        if (name != "." && name != "..") candidates.push_back(&name);
    if (candidates.empty()) return 0;

    const std::string& chosen = *candidates[randomIndex(static_cast<uint32_t>(candidates.size()))];
    if (!joinText(path, size, path, "\\", chosen.c_str())) return 0;
    return candidates.size();
}
