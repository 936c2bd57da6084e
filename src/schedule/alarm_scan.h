#pragma once
// The alarm scan: after every event that can change what is due next it
// moves repeating alarms forward, finds the one next alarm, arms timer 1 for
// its exact moment (or timer 2 for a fresh scan when it is days away),
// replays missed and held-back alarms, and rebuilds the tray tip.
#include <cstddef>
#include <cstdint>

#include "schedule/alarm_snapshot.h"
#include "util/time_value.h"

constexpr int kScanBusy = 99;  // scanAlarms: the database was busy, retry later

// The slot of the next enabled alarm after (reference, start), ties in slot
// order (start -1: strictly later than the reference); sets scheduler.foundTime. -1
// (scheduler.foundTime = kNoAlarmTime) when there is none. The caller holds DatabaseBusy.
int32_t findNextAlarm(int32_t start, TimeValue reference);

// Returns kScanBusy when the database was busy; anything else means the scan
// ran or had nothing to do (alarms switched off). keep, when given, sees
// every alarm in use of the scan's one bulk read, with its slot's bytes,
// before the scan moves any (see AlarmSnapshot::read): the read is made
// whenever alarms are on and the result is not kScanBusy.
int scanAlarms(AlarmSnapshot::EntryKeeper keep = nullptr, void* context = nullptr);

// The number of alarms in use and slot's 1-based place among them (-1 when
// it is not in use), as one pass over the slots would count them, from the
// last scan's read on this thread; false when none has read here, or when a
// write since may have changed which slots are in use
// (recordStatusGeneration). The caller holds DatabaseBusy.
bool scannedAlarmCount(int32_t slot, int32_t* ordinal, int32_t* count);

// The line of one alarm in tray tips and the clock view: time " on " date,
// with the text: ` -"text"`. out holds at least 600 bytes for the longest
// line; a smaller buffer gets it cut. The caller holds DatabaseBusy.
void formatAlarmLine(int32_t slot, bool withText, char* out, size_t size);

// The tip while paused: "Alarms Paused until " time " on " date of scheduler.pauseEnd.
void formatPausedTip(char* out, size_t size);

// scanAlarms, and when the database was busy timer 2 in a second, which
// scans again. For the events whose rescan must never be lost: a clock
// change, the resume from sleep, the end of a pause.
void scanNowOrSoon();

// The machine goes to sleep or has woken (the power broadcasts): the scans
// that follow replay what falls due while it sleeps as the start-up does,
// from lastScanTime (or from where the exclusion zone began holding alarms
// back), one alarm at a time and each once, repeating ones too, except
// Casual ones and, with saferShutdown, the shutdown kinds; then they move on.
// Scans nothing itself. While paused, the pause's rules hold instead.
void replayAfterSleep();
