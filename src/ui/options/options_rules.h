#pragma once
// The options sheet's lists and decisions that need no window: the entries
// of its drop-down lists, the auto-start command line, and the slot a
// template is edited in.
#include <cstddef>
#include <cstdint>

#include "schedule/durations.h"

struct ChoiceList {
    const char* const* names;
    size_t count;
};

template <size_t N>
constexpr ChoiceList choices(const char* const (&names)[N]) {
    return {names, N};
}

constexpr const char* kNeuronLevels[] = {"Easy", "Less Easy", "Medium", "Almost Hard", "Hard"};
constexpr const char* kServerNumbers[] = {"1", "2", "3", "4", "5"};
constexpr const char* kSyncProtocols[] = {"RFC-868", "RFC-2030"};
constexpr const char* kSyncLogLevels[] = {"Log All", "Log Syncs", "Log Errors", "No Log"};
constexpr const char* kLocationModes[] = {"Default Location", "Custom Location",
                                          "Copy from this file at startup",
                                          "Copy to this file at shutdown"};
constexpr const char* kDirectoryModes[] = {"Documents and Settings", "Tockwise Directory"};
constexpr const char* kTrayTipModes[] = {"Alarm Time", "Magic 10", "Countdown"};
constexpr const char* kWheelModes[] = {"Boxes", "Browsing"};
constexpr const char* kQuickShutdownModes[] = {"Just Shutdown", "Confirm", "Warn"};

// The auto-start command: the program file in programDirectory, quoted (an
// unquoted path with a space, as under "Program Files", could start another
// program named like its first part), then " /q". False, and out left alone,
// when it does not fit.
bool autoStartCommand(const char* programDirectory, char* out, size_t size);

// The slot the template of status (21 normal, 22 instant) is edited in: the
// existing one, else a new slot after growing the file by ten slots (*isNew
// then true). -1, with ErrorNoFreeSlot recorded, when no slot could be had. The
// caller holds DatabaseBusy.
int32_t templateSlotForEditing(uint16_t status, bool* isNew);
