#pragma once
// Export and import of the whole alarm database as an iCalendar file, and the
// fields of one alarm read and written as a unit.
#include <cstdint>
#include <string>
#include <vector>

#include "schedule/icalendar.h"

// Every in-use alarm, in slot order. The caller holds DatabaseBusy.
std::vector<AlarmValues> readAllAlarms();
// Writes every field of the alarm into the slot. The caller holds DatabaseBusy.
bool writeAlarmValues(int32_t slot, const AlarmValues& alarm);

// The program's conversions for the iCalendar text (platform code page, local
// time zone, the clock).
CalendarContext calendarContext();

struct ExchangeResult {
    bool ok = false;
    size_t count = 0;     // alarms written to the file, or added to the database
    std::string message;  // for the user: what was done, or what went wrong
};

// A result's message as the message box's four lines: the outcome, then as
// many notes as fit, the last line counting the rest.
std::vector<std::string> messageLines(const std::string& message);

// Each takes DatabaseBusy itself, waiting up to three seconds for it, and
// says so when it stays busy. The file is written whole beside its place and
// then moved over it, so a failed export leaves any earlier file as it was.
ExchangeResult exportAlarmsToFile(const char* path);
// Adds the alarms, all or nothing: when one cannot
// be stored, the ones already added are deleted again.
ExchangeResult addAlarms(const std::vector<AlarmValues>& alarms);
// All or nothing: when any alarm cannot be stored,
// the ones already added are deleted again. The caller rescans on success.
ExchangeResult importAlarmsFromFile(const char* path);
// The same on text already read (command line, tests).
ExchangeResult importAlarmsFromText(const std::string& text);
