#pragma once
// Settings added after the settings record's layout was fixed. They live in
// "Tockwise.ini" in the data directory as NAME=VALUE lines, so the settings
// record stays byte for byte what every version of the program reads and
// writes (its reserved bytes may hold anything in files already written).
// UI thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/time_value.h"

constexpr const char* kExtraSettingsFileName = "Tockwise.ini";

// The alarm whose action was started last, as it was then: "LastAlarmRun=
// slot,time,checksum". Written as each action starts in normal operation, so
// a start after a kill can tell that alarm from the others of its moment
// while it still waits, unchanged, to be moved on (schedule/resume_point.h).
struct AlarmRunMark {
    int32_t slot = -1;  // -1: none
    TimeValue time = 0;
    uint64_t digest = 0;  // recordDigest of its slot
    bool operator==(const AlarmRunMark&) const = default;
};

struct ExtraSettings {
    bool wakeForAlarms = false;  // "WakeForAlarms": wake a sleeping computer for the next alarm
    AlarmRunMark lastAlarmRun;   // "LastAlarmRun"
    // Lines this version does not know (a later version's), written back unchanged.
    std::vector<std::string> otherLines;
};

extern ExtraSettings extraSettings;

// The file's text to values (anything unreadable keeps its default) and back.
ExtraSettings parseExtraSettings(std::string_view text);
std::string formatExtraSettings(const ExtraSettings& values);

// From the data directory; the defaults when the file is missing or unreadable.
void loadExtraSettings();
// Into the data directory, the whole file written beside it and moved over;
// false when it could not be written (the old file is then left as it was).
bool saveExtraSettings();
