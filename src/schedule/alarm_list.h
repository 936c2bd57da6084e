#pragma once
// What the main window's alarm list shows, as data: the rows of views 0 to 5
// with their eight column texts, and the countdown and duration texts of the
// tray tip, the clock view and the uptime report. The list view that shows
// the rows belongs to the window code.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "schedule/alarm_snapshot.h"

constexpr int kAlarmColumns = 8;
constexpr size_t kAlarmColumnSize = 300;  // an alarm text or target and its terminator
constexpr int kMaxNextAlarmRows = 500;    // views 0 and 4

// Columns: 0 number, 1 action tag, 2 time, 3 "Today"/"Tomorrow"/date,
// 4 alarm text, 5 repeat tag, 6 "On"/"Off"/"Past", 7 target.
struct AlarmRow {
    int32_t slot = -1;  // -1 for the explanatory rows
    char text[kAlarmColumns][kAlarmColumnSize] = {};
};

// Receives the rows in list order; row counts from 0.
using AlarmRowSink = void (*)(void* context, int row, const AlarmRow& alarmRow);

// The rows of settings.currentView. The caller holds DatabaseBusy (the clock
// tick takes it). Views 0 and 4: the enabled alarms due after now in time
// order, ties in slot order, at most 500; views 1 and 2: every alarm in use
// (1) or deleted (2) in slot order; views 3 and 5: no rows. A view with a
// list but no rows gets one row "No alarms set!", and no database one row
// "Unable to open or create Database".
void fillAlarmList(AlarmRowSink sink, void* context);
// The same rows collected.
std::vector<AlarmRow> alarmListRows();

// Whether the rows of settings.currentView are alarms in use only (views 0,
// 1 and 4, a database open): then a bulk read made for something else, the
// scan's, can give them without a read of their own (fillAlarmListFrom).
bool alarmListRowsAreInUseAlarms();
// A read that hands keep every alarm in use with its slot's bytes, in slot
// order, as AlarmSnapshot::read does; false when it read nothing.
using InUseAlarmsRead = std::function<bool(AlarmSnapshot::EntryKeeper keep, void* context)>;
// fillAlarmList's rows for such a view from read, which holds DatabaseBusy
// while it reads: the same rows, none when read returns false. Returns what
// read returned.
bool fillAlarmListFrom(AlarmRowSink sink, void* context, const InUseAlarmsRead& read);

// The record field a click on a column sorts view 1 by; 0 for column 0
// (and any other), which sorts nothing.
uint32_t columnSortField(int column);
// A column click: in view 1 only, never while a notification dialog holds
// slot numbers or another sort runs, and only when the database is free: the
// records are sorted and, since slots have moved, the next alarm is found
// again (timer 2 in 100 ms). True when it sorted (see runListSort).
bool sortAlarmList(int column);
// The same in its three steps, so that the window can run the long middle one
// on a worker thread. beginListSort takes DatabaseBusy (waiting up to 3 s)
// and stops the alarm timer, returning the field to sort by; 0 when the click
// sorts nothing (nothing is then taken). runListSort, on any thread, sorts and
// gives DatabaseBusy back; false when it left the records as they were, since
// alarms of the moment the scheduler last ran are still to run (their order
// is how it tells which have run). endListSort, on the UI thread, asks for
// the rescan.
uint32_t beginListSort(int column);
bool runListSort(uint32_t field);
void endListSort();

// The countdown of the tray tip and the clock view ("Countdown" tip mode) for
// an alarm, or for the end of the pause with slot -1. Returns true when the
// alarm's text is to follow. When the target time has passed, out is left
// as it was (the caller's previous text stands). Takes DatabaseBusy itself
// and reports "Alarms Being Modified" instead of waiting.
bool countdownText(int32_t slot, char* out, size_t size);
// countdownText followed by the alarm's text when it is to follow, read
// while the flag is still held.
void countdownLine(int32_t slot, char* out, size_t size);

// "1 Dys, 2 Hrs, 3 Mns, 4 Scs"; units that are 0 are left out, and with
// twoOnly at most the two highest non-zero units are written. 0 gives "".
void formatDuration(uint64_t seconds, bool twoOnly, char* out, size_t size);
