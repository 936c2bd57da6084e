#pragma once
// The summary of a replay: after a start-up or a resume replay that ran or
// passed over any alarm, one window lists each, with when it was due, how
// late it ran and why one was passed over. Collected by the scan, which
// replays one alarm at a time, and handed to the window when the replay ends.
// UI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "util/time_value.h"

enum class MissedOutcome : uint8_t { Ran, Casual, SaferShutdown, Disabled };

struct MissedAlarm {
    int32_t slot = -1;
    TimeValue due = 0;      // the alarm's time when it was missed
    TimeValue handled = 0;  // when it ran (Ran only)
    MissedOutcome outcome = MissedOutcome::Ran;
    std::string text;
};

// The summary's columns for one alarm: text, "07:30:00 on 21/12/2026",
// "2 Hrs, 5 Mns" late (nothing for one passed over), and the outcome.
struct MissedRow {
    std::string text, due, late, outcome;
};
MissedRow missedRow(const MissedAlarm& alarm);

// A replay of missed alarms begins (start-up, resume): what follows is
// collected. Within a replay already begun, nothing changes.
void beginMissedReplay();
// Inside the scan: an alarm replayed now, or one the replay passes over.
void noteMissedAlarm(const MissedAlarm& alarm);
bool missedReplayActive();
// The replay is over: the summary is shown when it holds anything.
void endMissedReplay();
// What the replay has collected so far (tests).
const std::vector<MissedAlarm>& missedAlarmsSoFar();
