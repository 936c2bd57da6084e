#pragma once
// An action that could not do its work tells the user once, without
// stopping anything: a balloon at the tray icon naming the alarm and the
// reason, besides the event-log line the alarm's Log flag asks for.
#include <cstddef>
#include <cstdint>

enum class ActionFailure {
    FileMissing,         // the wave or media file is not there
    FolderWithoutMatch,  // a random action's folder holds no matching file
    NotStarted,          // the shell could not open the file (its result code)
    MediaNotOpened,      // the media window could not load the file
    NoTimeServer,        // no time server gave a usable answer
    ClockNotSet,         // an answer came, but the clock could not be set
};

// The tray balloon's two texts, cut to what the notification area holds.
struct FailureBalloon {
    char title[64];
    char text[256];
};

// title: the alarm's text, or the action's name when the alarm has none.
// target: the file or folder the action used; mask: the random actions'
// "/*.wav" or "/*.*"; shellCode: the shell's result for NotStarted.
FailureBalloon failureBalloon(const char* alarmText, uint32_t action, ActionFailure why,
                              const char* target, const char* mask, intptr_t shellCode);

// Builds the balloon and shows it through the user interface table.
void reportActionFailure(const char* alarmText, uint32_t action, ActionFailure why,
                         const char* target, const char* mask = nullptr, intptr_t shellCode = 0);
