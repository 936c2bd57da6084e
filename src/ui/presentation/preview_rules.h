#pragma once
// The Preview view's side panel for modes 0 to 2: which days of the selected
// month have alarms (the calendar's bold days) and which alarms of the
// selected day get one of the five lines.
#include <cstdint>
#include <vector>

#include "schedule/alarm_snapshot.h"
#include "util/time_value.h"

struct PreviewLine {
    int32_t slot;
    TimeValue time;
};

struct PreviewMonth {
    uint32_t shownMonthMask = 0;     // bit day - 1 for every day with an alarm
    std::vector<PreviewLine> lines;  // at most five, in time order
};

// The alarms in time order (ties in slot order) from the first day of the
// selected month at the selection's time of day, as repeated findNextAlarm
// calls from slot 0 visit them, up to the first one outside the month.
// Mode 0 lines: alarms later than lastScanTime; mode 1: those without the
// Casual flag; mode 2: all of them.
PreviewMonth previewMonth(const AlarmSnapshot& snapshot, const CivilTime& selected, uint32_t mode,
                          TimeValue lastScanTime);
