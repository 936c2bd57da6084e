#pragma once
// The one list of durations the program offers: the pause, the snooze, the
// instant alarms of the tray menu and the options sheet's lists all show
// these names, in this order, and mean these spans. A setting's index
// (defaultPauseIndex, defaultSnoozeIndex) is a position in it.
#include <array>
#include <cstddef>
#include <cstdint>

struct DurationChoice {
    const char* name;
    uint32_t minutes;
};

constexpr size_t kDurationCount = 14;
inline constexpr DurationChoice kDurations[kDurationCount] = {
    {"5 Mn", 5},    {"10 Mn", 10},  {"15 Mn", 15},  {"30 Mn", 30},   {"1 Hr", 60},
    {"1.5 Hr", 90}, {"2 Hr", 120},  {"4 Hr", 240},  {"6 Hr", 360},   {"12 Hr", 720},
    {"1 Dy", 1440}, {"2 Dy", 2880}, {"4 Dy", 5760}, {"1 Wk", 10080},
};
// The pause offers all but the last ("1 Wk"), which no pause timer waits for.
constexpr size_t kPauseChoiceCount = kDurationCount - 1;

// The names alone, for the lists that show them.
inline constexpr std::array<const char*, kDurationCount> kDurationNames = [] {
    std::array<const char*, kDurationCount> names{};
    for (size_t i = 0; i < kDurationCount; ++i) names[i] = kDurations[i].name;
    return names;
}();
