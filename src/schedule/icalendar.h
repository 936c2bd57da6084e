#pragma once
// Alarms to and from iCalendar text (RFC 5545). Each alarm is one VEVENT:
// its time as a floating local DTSTART (the database holds local wall-clock
// times), its text as SUMMARY, its repeat rule as an RRULE where iCalendar
// has one, and X-TOCKWISE-* properties for everything iCalendar has no word
// for, so that an export read back gives every field again. Pure text work:
// the caller reads and writes the database and the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/time_value.h"

// Every field of one alarm record that a user can set.
struct AlarmValues {
    TimeValue time = 0;
    uint32_t repeatType = 0;
    uint32_t enabled = 1;
    uint32_t repeatInterval = 10;
    uint32_t repeatUnit = 0;
    uint8_t weekDays = 0;  // bit d: weekday d, 0 = Sunday
    uint32_t action = 6;   // "Window Only"
    uint32_t flags = 0;
    uint32_t repeatSound = 1;
    uint32_t warnOrCutoff = 0;
    std::string text = {};  // the program's own code page, as stored
    std::string target = {};
    std::string parameters = {};

    bool operator==(const AlarmValues&) const = default;
};

// What the conversion needs from the world around it.
struct CalendarContext {
    TimeValue localNow = 0;  // where "next occurrence" starts
    TimeValue utcNow = 0;    // DTSTAMP
    // UTC to local wall-clock time; false when the time has no local form.
    bool (*localFromUtc)(TimeValue utc, TimeValue* local) = nullptr;
    // The stored code page to UTF-8 and back (lossy characters become '?').
    std::string (*toUtf8)(std::string_view text) = nullptr;
    std::string (*fromUtf8)(std::string_view text) = nullptr;
};

// The whole VCALENDAR, CRLF line ends, lines folded at 75 octets. Alarms whose
// time has no iCalendar form (after the year 9999) are left out and counted in
// *skipped when given.
std::string exportCalendar(const std::vector<AlarmValues>& alarms, const CalendarContext& context,
                           size_t* skipped = nullptr);

struct CalendarImport {
    bool ok = false;
    std::string error;  // when not ok: what is wrong, with the line number
    std::vector<AlarmValues> alarms;
    // Events taken in another form than they had (a rule the program has no
    // equal of, a rule that has ended): "SUMMARY: what was done", one each.
    std::vector<std::string> notes;
};

// Reads every VEVENT of the text. Anything malformed fails the whole import
// (ok false, no alarms): a half-read calendar is worse than none.
CalendarImport importCalendar(std::string_view text, const CalendarContext& context);
