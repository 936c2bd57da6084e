#pragma once
// The live countdown tip of the tray icon ("Countdown" tip mode), built when
// the mouse moves over the icon: one line for the alarm of the tip, a second
// for the alarm the last scan found when that is another one.
#include <cstddef>
#include <cstdint>

constexpr size_t kTipLineMax = 62;  // characters of each countdown line
constexpr size_t kTipLineSize = 600;

struct LiveTipSource {
    // countdownText: true when the alarm's text is to follow; a passed time
    // leaves out as it was.
    bool (*countdown)(int32_t slot, char* out, size_t size);
    // The alarm's alarmText.
    void (*alarmText)(int32_t slot, char* out, size_t size);
};

struct LiveTipState {
    bool editorOpen = false;
    uint32_t alarmsEnabled = 1;
    bool doubleLineTip = false;
    bool win2000OrLater = true;
    int32_t tipRecord = -1;
    int32_t lastFoundRecord = -1;  // may be set to tipRecord (no second line)
    // The two lines as last built; a countdown whose time has passed keeps them.
    char first[kTipLineSize] = {};
    char second[kTipLineSize] = {};
};

// The tip for the state; tip holds size bytes.
void buildLiveTip(LiveTipState& state, const LiveTipSource& source, char* tip, size_t size);
