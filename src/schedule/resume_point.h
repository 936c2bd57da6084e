#pragma once
// The scan time a program end leaves for the next start, and the place among
// the alarms of that moment that a start after a kill resumes from.
#include <cstdint>

#include "storage/extra_settings.h"

// Outside normal operation, with an alarm held back by the exclusion zone in
// this run, settings.lastScanTime becomes scheduler.resumeFromTime, so the next start
// replays what this run held back. Called before the final settings save.
// scheduler.resumeFromTime is zero when nothing was held back; a zero scan time would
// replay every past alarm at the next start, so it is never stored.
void keepResumePointForNextStart();

// The end of a run: lastScanTime = now (kept when an autumn change has set
// the clock behind it: scanTimeAtNow), except while the start-up catch-up is
// still replaying (the scan time it has reached is kept, so the next start
// replays the rest), then keepResumePointForNextStart. Before the final save.
void settleScanTimeAtEnd();

// The alarm whose action starts in normal operation, with settings.lastScanTime
// (its moment) saved: that alarm as the file holds it goes into the extra
// settings file ("LastAlarmRun"). Until it changes, the next start knows
// that it and the alarms of its moment below it have run, even after a kill
// (a Just Once alarm keeps its time after it ran, a repeating one until the
// scan after its run moves it on). Taken before the action, under the
// database hold (markOfAlarmRun), and written once the action has started
// (keepAlarmRunMark), so the action does not wait for the file. Also at the
// end of a scan in normal operation, when moves (a sort, a compaction) have
// carried the same-moment place to another slot (keepRunMarkInStep).
AlarmRunMark markOfAlarmRun(int32_t slot);
void keepAlarmRunMark(const AlarmRunMark& mark);
void keepRunMarkInStep();
// At start-up, before the first scan: scheduler.lastExecutedRecord is the
// marked slot when the mark is of the saved scan time and its record is
// still exactly as marked; else 0, the place before any alarm.
void resumeAtLastRun();
