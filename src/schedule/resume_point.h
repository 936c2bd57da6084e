#pragma once
// The scan time a program end leaves for the next start.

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
