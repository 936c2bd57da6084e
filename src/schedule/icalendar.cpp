// iCalendar export and import. Our own exports carry X-TOCKWISE-REPEAT and
// read back field for field; events from other calendars are mapped onto the
// nearest repeat rule, and what has no equal (COUNT, UNTIL, BYMONTHDAY, ...)
// becomes a one-time alarm at the rule's next occurrence.
#include "schedule/icalendar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "schedule/next_occurrence.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "util/text.h"

namespace {

// The index is the weekday number with Sunday as 0, shared with the weekDays bits and
// CivilTime::dayOfWeek, so reordering the list would shift weekly rules.
constexpr const char* kWeekDayCodes[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
// FREQ values by repeat unit (seconds to years).
constexpr const char* kFrequencies[kRepeatUnitCount] = {"SECONDLY", "MINUTELY", "HOURLY", "DAILY",
                                                        "WEEKLY",   "MONTHLY",  "YEARLY"};
constexpr uint16_t kLastCalendarYear = 9999;  // four digits in a DATE-TIME

// --- text --------------------------------------------------------------------

std::string escapeText(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The backslash itself is escaped too; otherwise a path such as C:\new would come back
        // from unescapeText with a line break in it. It goes out as C:\\new.
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            // a CR LF pair is written as its LF
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescapeText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end is kept as it is, which also keeps the ++i below inside
        // the text. Before characters other than n and N the backslash is dropped, so a\,b gives
        // a,b.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += (c == 'n' || c == 'N') ? '\n' : c;
    }
    return out;
}

// One content line, folded after 75 octets without splitting a UTF-8 sequence.
void appendLine(std::string& out, std::string_view line) {
    // Octets on the current physical line, counting the space that opens a continuation. A line of
    // 76 ASCII characters is written as 75, then CR LF and a space, then the last one.
    size_t width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // The lead byte tells the length of the sequence. A stray continuation byte counts as one,
        // and the min below keeps a sequence cut off at the end from running past the line.
        size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        length = std::min(length, line.size() - i);
        if (width + length > 75) {
            out += "\r\n ";
            width = 1;
        }
        out.append(line.substr(i, length));
        width += length;
        i += length - 1;
    }
    out += "\r\n";
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A decimal of at most nine digits with an optional sign; false for anything else.
bool parseInt(std::string_view text, int64_t* value) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Nine digits stay below 2^31, so callers can narrow the result to int without a check.
    if (text.empty() || text.size() > 9) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = negative ? -v : v;
    return true;
}

bool parseUnsigned(std::string_view text, uint32_t* value) {
    // Ten digits can exceed 32 bits, hence the 64-bit sum and the test after the loop: 4294967295
    // passes, 4294967296 does not. No sign is accepted.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

// Keeps empty parts: "a,,b" gives three, and an empty text gives one empty part, so the result has
// at least one element. The parts are views into text and last no longer than it does.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// --- times -------------------------------------------------------------------

std::string formatDateTime(TimeValue time, bool utc) {
    // Converts nothing: utc merely adds the Z, so the caller must pass a time already in UTC. The
    // fraction of a second is lost here, and exportCalendar writes it separately in
    // X-TOCKWISE-TIME.
    CivilTime c{};
    timeToCivil(time, &c);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04u%02u%02uT%02u%02u%02u%s", c.year, c.month, c.day,
                  c.hour, c.minute, c.second, utc ? "Z" : "");
    return buffer;
}

struct ParsedTime {
    TimeValue value = 0;  // in the frame the text names (floating, UTC or its zone)
    bool utc = false;
    bool dateOnly = false;
};

// DATE (YYYYMMDD) or DATE-TIME (YYYYMMDDTHHMMSS[Z]).
bool parseDateTime(std::string_view text, ParsedTime* out) {
    // The time of day starts at zero, so a bare DATE means midnight: 20240105 gives 5 January
    // 2024, 00:00, with dateOnly set.
    CivilTime c{};
    if (!readDigits(text, 0, 4, &c.year) || !readDigits(text, 4, 2, &c.month) ||
        !readDigits(text, 6, 2, &c.day))
        return false;
    *out = {};
    if (text.size() == 8) {
        out->dateOnly = true;
    } else {
        if (text.size() < 15 || text[8] != 'T' || !readDigits(text, 9, 2, &c.hour) ||
            !readDigits(text, 11, 2, &c.minute) || !readDigits(text, 13, 2, &c.second))
            return false;
        if (text.size() == 16 && (text[15] == 'Z' || text[15] == 'z'))
            out->utc = true;
        else if (text.size() != 15)
            return false;
        if (c.second == 60) c.second = 59;  // a leap second names the second before
    }
    return civilToTime(c, &out->value);
}

// --- content lines and components ------------------------------------------

struct Property {
    std::string name;                           // upper case
    std::map<std::string, std::string> params;  // upper-case names
    // Still escaped as in the file; readers of text values call unescapeText themselves.
    std::string value;
    size_t line = 0;
};

struct Component {
    std::string name;
    std::vector<Property> properties;
    std::vector<Component> children;
    size_t line = 0;

    const Property* find(const char* propertyName) const {
        for (const Property& p : properties)
            if (p.name == propertyName) return &p;
        return nullptr;
    }
};

struct ParseError {
    std::string message;
};

std::string lineError(size_t line, const std::string& what) {
    return "Line " + std::to_string(line) + ": " + what;
}

// One index walks the line: the name up to the first ; or :, then each parameter, then the rest as
// the value. DTSTART;TZID="Europe/Paris":20240105T090000 gives the name DTSTART, the parameter
// TZID with Europe/Paris, and the date and time as the value.
bool parseProperty(std::string_view line, size_t number, Property* out, std::string* error) {
    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    if (i == 0 || i == line.size()) {
        *error = lineError(number, "not a property (NAME:VALUE)");
        return false;
    }
    out->name = upper(line.substr(0, i));
    out->line = number;
    while (line[i] == ';') {
        const size_t start = ++i;
        while (i < line.size() && line[i] != '=' && line[i] != ';' && line[i] != ':') ++i;
        if (i == line.size() || line[i] != '=') {
            *error = lineError(number, "a parameter without a value");
            return false;
        }
        const std::string name = upper(line.substr(start, i - start));
        std::string value;
        ++i;
        // A parameter may list several values; they are joined again with their commas. The first
        // turn runs unconditionally, so an empty value is accepted. Quotes are dropped, and inside
        // them ; : and , are plain characters.
        for (bool first = true; first || (i < line.size() && line[i] == ','); first = false) {
            if (!first) value += line[i++];
            if (i < line.size() && line[i] == '"') {
                const size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) {
                    *error = lineError(number, "an unclosed quote");
                    return false;
                }
                value.append(line.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                const size_t from = i;
                while (i < line.size() && line[i] != ';' && line[i] != ':' && line[i] != ',') ++i;
                value.append(line.substr(from, i - from));
            }
        }
        if (i == line.size()) {
            *error = lineError(number, "a property without a value");
            return false;
        }
        out->params[name] = value;
    }
    out->value = std::string(line.substr(i + 1));
    return true;
}

// The calendar's components; false with *error on anything malformed.
bool parseComponents(std::string_view text, Component* root, std::string* error) {
    // A UTF-8 byte order mark would otherwise become part of the first name, and BEGIN would not
    // be recognised.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The stack of open blocks. The root stays at the bottom, so a size of 1 means outside any
    // calendar.
    std::vector<Component*> open{root};
    // A content line is held back until the next physical line shows that it is not continued;
    // finish then parses it and applies it to the stack.
    std::string logical;
    size_t logicalLine = 0, number = 0;
    bool sawCalendar = false;
    auto finish = [&]() -> bool {
        if (logical.empty()) return true;
        Property p;
        if (!parseProperty(logical, logicalLine, &p, error)) return false;
        logical.clear();
        if (p.name == "BEGIN") {
            if (open.size() == 1 && upper(p.value) != "VCALENDAR") {
                *error = lineError(p.line, "the text does not start with BEGIN:VCALENDAR");
                return false;
            }
            // The root counts too, so eight nested blocks are accepted and the ninth BEGIN is
            // refused.
            if (open.size() > 8) {
                *error = lineError(p.line, "components nested too deeply");
                return false;
            }
            Component child;
            child.name = upper(p.value);
            child.line = p.line;
            open.back()->children.push_back(std::move(child));
            // The pointer stays good while it is on the stack: the vector that holds this child
            // cannot grow again until the child has been popped by its END.
            open.push_back(&open.back()->children.back());
            sawCalendar = true;
        } else if (p.name == "END") {
            // Size 1 is tested first: the root must not be popped, whatever END names.
            if (open.size() == 1 || open.back()->name != upper(p.value)) {
                *error = lineError(p.line, "END:" + p.value + " without its BEGIN");
                return false;
            }
            open.pop_back();
        } else {
            if (open.size() == 1) {
                *error = lineError(p.line, "a property outside BEGIN:VCALENDAR");
                return false;
            }
            open.back()->properties.push_back(std::move(p));
        }
        return true;
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end is still read; start then passes the size and the loop
        // stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            if (logical.empty()) {
                *error = lineError(number, "a continuation line with nothing to continue");
                return false;
            }
            // One leading blank belongs to the fold and goes; a second is text. An empty line
            // before this one has already flushed the pending text, so nothing can be continued
            // across it.
            logical.append(line.substr(1));
            continue;
        }
        if (!finish()) return false;
        if (line.empty()) continue;
        logical = std::string(line);
        logicalLine = number;
    }
    if (!finish()) return false;
    if (!sawCalendar) {
        *error = "The file holds no calendar (no BEGIN:VCALENDAR).";
        return false;
    }
    if (open.size() != 1) {
        *error = "The calendar ends inside " + open.back()->name + " (line " +
                 std::to_string(open.back()->line) + ").";
        return false;
    }
    return true;
}

// --- repeat rules --------------------------------------------------------------

enum Frequency { Secondly, Minutely, Hourly, Daily, Weekly, Monthly, Yearly, NoFrequency };

// An RRULE taken apart; an empty list means the part was absent. Frequency follows the order of
// kFrequencies and of the repeat unit codes, because parseRecurrence casts an index to it and
// mapRecurrence casts it on to a unit. The three orders must change together.
struct Recurrence {
    Frequency freq = NoFrequency;
    uint32_t interval = 1;
    uint32_t count = 0;  // 0: no COUNT
    std::optional<ParsedTime> until;
    std::vector<int> byMonth, byMonthDay, byYearDay, bySetPos, byHour, byMinute, bySecond;
    std::vector<std::pair<int, int>> byDay;  // (ordinal or 0, weekday 0 = Sunday)
    int weekStart = 1;                       // Monday
    bool understood = true;                  // parts this reader cannot expand (BYWEEKNO)
};

bool parseNumberList(std::string_view text, int low, int high, bool signedValues,
                     std::vector<int>* out) {
    for (std::string_view part : split(text, ',')) {
        int64_t v;
        if (!parseInt(part, &v)) return false;
        // The range applies to the size of the number, so -1 (counted from the end) passes for
        // BYMONTHDAY, while a low of 1 shuts out 0, which counts from neither end.
        const int64_t magnitude = v < 0 ? -v : v;
        if ((v < 0 && !signedValues) || magnitude < low || magnitude > high) return false;
        out->push_back(static_cast<int>(v));
    }
    return true;
}

int weekDayCode(std::string_view code) {
    for (int d = 0; d < 7; ++d)
        if (upper(code) == kWeekDayCodes[d]) return d;
    return -1;
}

// Fills r, which must be freshly made because list parts append to it. FREQ=MONTHLY;BYDAY=-1FR
// gives Monthly and a byDay holding (-1, 5). On failure *what tells the reason and r may be left
// half filled.
bool parseRecurrence(std::string_view text, Recurrence* r, std::string* what) {
    bool sawFreq = false;
    for (std::string_view part : split(text, ';')) {
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            *what = "a rule part without a value";
            return false;
        }
        const std::string name = upper(part.substr(0, eq));
        const std::string_view value = part.substr(eq + 1);
        bool ok = true;
        if (name == "FREQ") {
            const std::string f = upper(value);
            r->freq = NoFrequency;
            for (int i = 0; i < 7; ++i)
                if (f == kFrequencies[i]) r->freq = static_cast<Frequency>(i);
            ok = r->freq != NoFrequency;
            sawFreq = true;
        } else if (name == "INTERVAL") {
            // An interval of 0 is refused here because occurrenceFrom divides by the step and
            // moves from period to period by it.
            ok = parseUnsigned(value, &r->interval) && r->interval >= 1;
        } else if (name == "COUNT") {
            // 0 is the mark for no COUNT, so a written 0 must not get through.
            ok = parseUnsigned(value, &r->count) && r->count >= 1;
        } else if (name == "UNTIL") {
            ParsedTime until;
            ok = parseDateTime(value, &until);
            if (ok) r->until = until;
        } else if (name == "BYMONTH") {
            ok = parseNumberList(value, 1, 12, false, &r->byMonth);
        } else if (name == "BYMONTHDAY") {
            ok = parseNumberList(value, 1, 31, true, &r->byMonthDay);
        } else if (name == "BYYEARDAY") {
            ok = parseNumberList(value, 1, 366, true, &r->byYearDay);
        } else if (name == "BYSETPOS") {
            ok = parseNumberList(value, 1, 366, true, &r->bySetPos);
        } else if (name == "BYHOUR") {
            ok = parseNumberList(value, 0, 23, false, &r->byHour);
        } else if (name == "BYMINUTE") {
            ok = parseNumberList(value, 0, 59, false, &r->byMinute);
        } else if (name == "BYSECOND") {
            ok = parseNumberList(value, 0, 60, false, &r->bySecond);
        } else if (name == "BYWEEKNO") {
            std::vector<int> ignored;
            ok = parseNumberList(value, 1, 53, true, &ignored);
            // The numbers are checked and dropped; the flag stops mapRecurrence from treating the
            // rule as one with an exact equal.
            r->understood = false;
        } else if (name == "BYDAY") {
            for (std::string_view day : split(value, ',')) {
                if (day.size() < 2) {
                    ok = false;
                    break;
                }
                // The last two characters are the weekday and whatever stands before them is the
                // ordinal: -1FR is the last Friday. A written 0 is refused, since byDay uses it
                // for no ordinal.
                const int d = weekDayCode(day.substr(day.size() - 2));
                int64_t ordinal = 0;
                const bool hasOrdinal = day.size() > 2;
                if (d < 0 || (hasOrdinal && (!parseInt(day.substr(0, day.size() - 2), &ordinal) ||
                                             ordinal == 0 || ordinal > 53 || ordinal < -53))) {
                    ok = false;
                    break;
                }
                r->byDay.emplace_back(static_cast<int>(ordinal), d);
            }
        } else if (name == "WKST") {
            r->weekStart = weekDayCode(value);
            ok = r->weekStart >= 0;
        } else if (name.rfind("X-", 0) != 0) {
            // An unknown part fails the rule instead of being ignored, since the alarm could then
            // ring at other times than the calendar says. Parts starting with X- are passed over.
            ok = false;
        }
        if (!ok) {
            *what = "the rule part " + std::string(part) + " is not valid";
            return false;
        }
    }
    if (!sawFreq) {
        *what = "the rule has no FREQ";
        return false;
    }
    return true;
}

// The program's own rule for a recurrence, when it has an exact equal.
bool mapRecurrence(const Recurrence& r, uint32_t* type, uint32_t* interval, uint32_t* unit,
                   uint8_t* days) {
    // A program rule holds a type, an interval, a unit and a weekday mask, so an end or any other
    // filter rules out an equal. The outputs are written per type: interval and unit for
    // RepeatEvery, days for RepeatSelectedDays.
    if (r.count || r.until || !r.byMonth.empty() || !r.byMonthDay.empty() || !r.byYearDay.empty() ||
        !r.bySetPos.empty() || !r.byHour.empty() || !r.byMinute.empty() || !r.bySecond.empty() ||
        !r.understood)
        return false;
    if (r.byDay.empty()) {
        *type = RepeatEvery;
        *interval = r.interval;
        *unit = static_cast<uint32_t>(r.freq);
        return true;
    }
    // Daily with weekdays means the same days as weekly with them while the interval is 1. With a
    // larger one, whole days or weeks drop out, which a weekday mask cannot express.
    if (r.interval != 1 || (r.freq != Weekly && r.freq != Daily)) return false;
    uint8_t mask = 0;
    for (auto [ordinal, day] : r.byDay) {
        if (ordinal != 0) return false;
        // MO,WE,FR sets bits 1, 3 and 5, a mask of 42; a weekday named twice sets the same bit.
        mask = static_cast<uint8_t>(mask | (1u << day));
    }
    *type = RepeatSelectedDays;
    *days = mask;
    return true;
}

// --- expanding a rule the program has no equal of -----------------------------

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Whether a day of a period passes the rule's day parts. `first`/`count`
// describe the span the ordinals of BYDAY count in (the month, or the year).
bool dayMatches(const Recurrence& r, const CivilTime& day, int dayOfYear, int yearDays,
                TimeValue spanFirst, int spanDays, TimeValue dayValue, const CivilTime& start) {
    if (!r.byMonth.empty() && !contains(r.byMonth, day.month)) return false;
    // Negative values count from the end: in a year of 365 days, 31 December is day 365 and also
    // 365 - 365 - 1 = -1.
    if (!r.byYearDay.empty() && !contains(r.byYearDay, dayOfYear) &&
        !contains(r.byYearDay, dayOfYear - yearDays - 1))
        return false;
    const int monthDays = daysInMonth(day.year, day.month);
    // The same for months: 31 January is 31 and also 31 - 31 - 1 = -1, so BYMONTHDAY=-1 finds the
    // last day of a month whatever its length.
    if (!r.byMonthDay.empty() && !contains(r.byMonthDay, day.day) &&
        !contains(r.byMonthDay, day.day - monthDays - 1))
        return false;
    if (!r.byDay.empty()) {
        const int index = static_cast<int>((dayValue - spanFirst) / kTimeDay);  // 0-based in span
        bool any = false;
        for (auto [ordinal, weekday] : r.byDay) {
            if (weekday != day.dayOfWeek) continue;
            // The 9th of a month has index 8, and 8 / 7 + 1 = 2 makes it the second of its
            // weekday. From the end, the 26th of 31 days has (30 - 25) / 7 + 1 = 1, so it matches
            // -1.
            if (ordinal == 0 || (ordinal > 0 && index / 7 + 1 == ordinal) ||
                (ordinal < 0 && (spanDays - 1 - index) / 7 + 1 == -ordinal))
                any = true;
        }
        if (!any) return false;
    }
    // Without day parts, the start's own place in the period is repeated.
    const bool noDayParts = r.byMonthDay.empty() && r.byYearDay.empty() && r.byDay.empty();
    if (noDayParts) {
        if (r.freq == Weekly && day.dayOfWeek != start.dayOfWeek) return false;
        // A monthly rule that starts on the 31st passes over shorter months, and a yearly one from
        // 29 February passes over common years, since no day there matches.
        if (r.freq == Monthly && day.day != start.day) return false;
        if (r.freq == Yearly && day.day != start.day) return false;
        if (r.freq == Yearly && r.byMonth.empty() && day.month != start.month) return false;
    }
    return true;
}

// The first occurrence at or after `from` (in the rule's own frame), or the
// last one when the rule ends before it (*ended set). False when the rule
// yields nothing this reader can place.
bool occurrenceFrom(const Recurrence& r, TimeValue start, TimeValue from, TimeValue untilValue,
                    TimeValue* found, bool* ended) {
    *ended = false;
    // Tries the start first, computes rules up to HOURLY by division, and expands longer ones
    // period by period. The expansion hands its candidates to take, which judges COUNT and UNTIL
    // as it goes, so they must arrive in time order with none left out.
    CivilTime s{};
    if (!timeToCivil(start, &s)) return false;
    uint64_t produced = 0;
    TimeValue last = start;
    // The start always counts as the first occurrence.
    auto take = [&](TimeValue t) -> int {  // 1 found, -1 the rule is over, 0 go on
        // The first period may begin before the start, so earlier candidates are ignored. The
        // start itself can come up again in the expansion, and the second test keeps it from
        // counting twice against COUNT.
        if (t < start) return 0;
        if (t == start && produced > 0) return 0;
        // UNTIL is inclusive. COUNT is tested before the increment, so with COUNT=3 the fourth
        // candidate ends the rule.
        if (r.until && t > untilValue) return -1;
        if (r.count && produced >= r.count) return -1;
        ++produced;
        last = t;
        return t >= from ? 1 : 0;
    };
    if (take(start) != 0) {  // the start is the answer, or the rule ends before it
        *found = start;
        *ended = start < from;
        return true;
    }
    if (r.freq <= Hourly) {
        // Filters on rules this fine are not expanded; readEvent then imports the event once at
        // its start.
        if (!r.byMonth.empty() || !r.byMonthDay.empty() || !r.byYearDay.empty() ||
            !r.byDay.empty() || !r.bySetPos.empty() || !r.byHour.empty() || !r.byMinute.empty() ||
            !r.bySecond.empty())
            return false;
        static constexpr TimeValue kStep[3] = {kTimeSecond, kTimeMinute, kTimeHour};
        const TimeValue step = kStep[r.freq] * r.interval;
        // Occurrence k is start + k * step; the rule's end bounds k.
        uint64_t lastK = ~uint64_t{0};
        // Occurrence numbers start at 0, so COUNT=5 ends at k = 4. An UNTIL before the start is
        // taken as 0, because the unsigned subtraction would wrap.
        if (r.count) lastK = r.count - 1;
        if (r.until) lastK = std::min(lastK, untilValue < start ? 0 : (untilValue - start) / step);
        // Rounds up to the first step at or after from: every 6 hours from 00:00, asked at 13:00,
        // gives k = 3 and 18:00.
        const uint64_t k = (from - start + step - 1) / step;  // from > start here
        if (k > lastK) {
            *found = start + lastK * step;
            *ended = true;
        } else {
            *found = start + k * step;
        }
        return true;
    }
    // A missing time part takes the start's own value. The lists are sorted because the nested
    // loops below must yield times in ascending order.
    std::vector<int> hours = r.byHour.empty() ? std::vector<int>{s.hour} : r.byHour;
    std::vector<int> minutes = r.byMinute.empty() ? std::vector<int>{s.minute} : r.byMinute;
    std::vector<int> seconds = r.bySecond.empty() ? std::vector<int>{s.second} : r.bySecond;
    std::sort(hours.begin(), hours.end());
    std::sort(minutes.begin(), minutes.end());
    std::sort(seconds.begin(), seconds.end());
    // Periods from the one holding the start, interval apart.
    CivilTime period = s;
    period.hour = period.minute = period.second = period.milliseconds = 0;
    TimeValue periodStart = 0;
    if (r.freq == Weekly) {
        civilToTime(period, &periodStart);
        // Days back to the first day of the week: from a Sunday with weeks starting on Monday, (0
        // - 1 + 7) % 7 = 6. This decides which weeks an INTERVAL of 2 or more hits.
        const int back = (s.dayOfWeek - r.weekStart + 7) % 7;
        if (periodStart < back * kTimeDay) return false;
        periodStart -= back * kTimeDay;
    } else {
        if (r.freq == Monthly) period.day = 1;
        if (r.freq == Yearly) period.day = 1, period.month = 1;
        if (!civilToTime(period, &periodStart)) return false;
    }
    // Months counted in one number, so adding an interval carries into the year: November 2024 is
    // 24298, and 3 more is 24301, February 2025.
    uint64_t monthIndex = uint64_t{period.year} * 12 + (period.month - 1);
    // Bounded: a rule that never matches (BYMONTHDAY=30;BYMONTH=2) stops after
    // a few thousand years of periods at the most.
    for (int guard = 0; guard < 200'000; ++guard) {
        int spanDays;
        if (r.freq == Daily) {
            spanDays = 1;
        } else if (r.freq == Weekly) {
            spanDays = 7;
        } else {
            CivilTime c{};
            c.year = static_cast<uint16_t>(monthIndex / 12);
            c.month = static_cast<uint16_t>(monthIndex % 12 + 1);
            c.day = 1;
            if (c.year > kLastCalendarYear || !civilToTime(c, &periodStart)) break;
            spanDays =
                r.freq == Monthly
                    ? daysInMonth(c.year, c.month)
                    : ((c.year % 4 == 0 && c.year % 100 != 0) || c.year % 400 == 0 ? 366 : 365);
        }
        std::vector<TimeValue> set;
        for (int i = 0; i < spanDays; ++i) {
            const TimeValue dayValue = periodStart + static_cast<TimeValue>(i) * kTimeDay;
            CivilTime d{};
            if (!timeToCivil(dayValue, &d) || d.year > kLastCalendarYear) break;
            CivilTime jan1{};
            jan1.year = d.year;
            jan1.month = jan1.day = 1;
            TimeValue yearStart = 0;
            civilToTime(jan1, &yearStart);
            const int yearDays = daysInMonth(d.year, 2) == 29 ? 366 : 365;
            const int dayOfYear = static_cast<int>((dayValue - yearStart) / kTimeDay) + 1;
            // Ordinals of BYDAY count in the month (MONTHLY, or YEARLY with BYMONTH), else the
            // year.
            TimeValue spanFirst = yearStart;
            int spanLength = yearDays;
            if (r.freq == Monthly || (r.freq == Yearly && !r.byMonth.empty())) {
                spanFirst = dayValue - static_cast<TimeValue>(d.day - 1) * kTimeDay;
                spanLength = daysInMonth(d.year, d.month);
            }
            if (!dayMatches(r, d, dayOfYear, yearDays, spanFirst, spanLength, dayValue, s))
                continue;
            for (int h : hours)
                for (int m : minutes)
                    for (int sec : seconds)
                        set.push_back(dayValue + static_cast<TimeValue>(h) * kTimeHour +
                                      static_cast<TimeValue>(m) * kTimeMinute +
                                      static_cast<TimeValue>(std::min(sec, 59)) * kTimeSecond);
        }
        // Positions count within the period's full set, days before the start included. With
        // BYDAY=MO,TU,WE,TH,FR and BYSETPOS=-1 a monthly rule takes index n - 1, the last working
        // day.
        if (!r.bySetPos.empty()) {
            std::vector<TimeValue> chosen;
            const int n = static_cast<int>(set.size());
            for (int pos : r.bySetPos) {
                const int index = pos > 0 ? pos - 1 : n + pos;
                if (index >= 0 && index < n) chosen.push_back(set[static_cast<size_t>(index)]);
            }
            // Positions come in the order the rule lists them, and 1 and -1 can name the same
            // entry; take needs ascending times without repeats.
            std::sort(chosen.begin(), chosen.end());
            chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
            set = std::move(chosen);
        }
        for (TimeValue t : set) {
            const int result = take(t);
            if (result == 1) {
                *found = t;
                return true;
            }
            if (result < 0) {
                *found = last;
                *ended = true;
                return true;
            }
        }
        // Days and weeks have a fixed length and are added directly; months and years vary, so
        // they step through monthIndex and get their start from the calendar above.
        if (r.freq == Daily || r.freq == Weekly) {
            periodStart += static_cast<TimeValue>(spanDays) * kTimeDay * r.interval;
            CivilTime check{};
            if (!timeToCivil(periodStart, &check) || check.year > kLastCalendarYear) break;
        } else {
            monthIndex += r.freq == Monthly ? uint64_t{r.interval} : uint64_t{r.interval} * 12;
        }
    }
    *found = last;
    *ended = true;
    // Reached when the years or the guard run out: the last occurrence counted stands as the
    // rule's end, which is the start itself if nothing else matched.
    return true;
}

// --- time zones described in the file ----------------------------------------

struct Observance {
    TimeValue start = 0;  // local time of the onset, in the offset before it
    int offsetFrom = 0;   // seconds east of UTC
    int offsetTo = 0;
    std::optional<Recurrence> rule;
};

bool parseOffset(std::string_view text, int* seconds) {
    if (text.size() != 5 && text.size() != 7) return false;
    if (text[0] != '+' && text[0] != '-') return false;
    uint16_t h, m, s = 0;
    if (!readDigits(text, 1, 2, &h) || !readDigits(text, 3, 2, &m) ||
        (text.size() == 7 && !readDigits(text, 5, 2, &s)) || h > 23 || m > 59 || s > 59)
        return false;
    // -0330 gives -(3 * 3600 + 30 * 60) = -12600.
    const int value = h * 3600 + m * 60 + s;
    *seconds = text[0] == '-' ? -value : value;
    return true;
}

// Onsets of a zone's observances in one year and the year before: (local
// time of the onset, offset after it), sorted.
using ZoneOnsets = std::vector<std::pair<TimeValue, int>>;

// The year before is included because in January the offset in force may have been set by an onset
// of the previous autumn. For rules the window runs from 1 January of that year up to, but not
// including, 1 January of the year after the one asked for.
ZoneOnsets onsetsAround(const std::vector<Observance>& zone, uint16_t year) {
    ZoneOnsets onsets;
    CivilTime from{}, to{};
    from.year = static_cast<uint16_t>(year > 1602 ? year - 1 : 1601);
    from.month = from.day = to.month = to.day = 1;
    to.year = static_cast<uint16_t>(year + 1);
    TimeValue first = 0, end = 0;
    if (!civilToTime(from, &first) || !civilToTime(to, &end)) return onsets;
    for (const Observance& o : zone) {
        // A single onset is added whatever its year, so a zone that changed for good long ago
        // still has its offset.
        if (!o.rule) {
            onsets.emplace_back(o.start, o.offsetTo);
            continue;
        }
        TimeValue t = std::max(first, o.start), next = 0;
        bool ended = false;
        for (int guard = 0; guard < 8; ++guard) {
            if (!occurrenceFrom(*o.rule, o.start, t, kNoAlarmTime, &next, &ended) || ended ||
                next >= end)
                break;
            onsets.emplace_back(next, o.offsetTo);
            // One unit past the onset found, or the next search would return the same one.
            t = next + 1;
        }
    }
    // zoneToUtc lets later pairs overwrite earlier ones, so they must be in time order.
    std::sort(onsets.begin(), onsets.end());
    return onsets;
}

// --- reading one event ----------------------------------------------------------

struct Reader {
    // Held by reference, so the context must outlive the reader. The zones must be filled by
    // readZone before events are read, since toLocal looks them up by TZID.
    const CalendarContext& context;
    std::map<std::string, std::vector<Observance>> zones;
    std::map<std::pair<std::string, uint16_t>, ZoneOnsets> onsets;  // by zone and year
    CalendarImport result;

    // UTC of a wall time in a described zone: the offset after the latest
    // onset at or before it, or the first observance's offset before any.
    TimeValue zoneToUtc(const std::string& id, TimeValue wall) {
        const std::vector<Observance>& zone = zones[id];
        CivilTime c{};
        timeToCivil(wall, &c);
        auto key = std::make_pair(id, c.year);
        auto cached = onsets.find(key);
        if (cached == onsets.end()) cached = onsets.emplace(key, onsetsAround(zone, c.year)).first;
        int offset = zone.empty() ? 0 : zone.front().offsetFrom;
        for (const auto& [onset, to] : cached->second)
            if (onset <= wall) offset = to;
        // Offsets are seconds east of UTC and a second has 10,000,000 time units, so 09:00 at
        // +0200 becomes 07:00. Signed arithmetic and the clamp below keep an early time from
        // wrapping.
        const int64_t utc = static_cast<int64_t>(wall) - int64_t{offset} * 10'000'000;
        return utc < 0 ? 0 : static_cast<TimeValue>(utc);
    }

    // Returns false so that callers can hand it straight on. importCalendar then discards the
    // alarms read so far.
    bool fail(const std::string& message) {
        result.ok = false;
        result.error = message;
        return false;
    }

    bool readZone(const Component& tz) {
        const Property* id = tz.find("TZID");
        if (!id) return fail(lineError(tz.line, "a VTIMEZONE without TZID"));
        std::vector<Observance> zone;
        for (const Component& part : tz.children) {
            if (part.name != "STANDARD" && part.name != "DAYLIGHT") continue;
            Observance o;
            const Property* start = part.find("DTSTART");
            const Property* from = part.find("TZOFFSETFROM");
            const Property* to = part.find("TZOFFSETTO");
            ParsedTime t;
            if (!start || !from || !to || !parseDateTime(start->value, &t) ||
                !parseOffset(from->value, &o.offsetFrom) || !parseOffset(to->value, &o.offsetTo))
                return fail(lineError(part.line,
                                      "a time zone part without a valid DTSTART, "
                                      "TZOFFSETFROM and TZOFFSETTO"));
            o.start = t.value;
            if (const Property* rule = part.find("RRULE")) {
                Recurrence r;
                std::string what;
                if (!parseRecurrence(rule->value, &r, &what))
                    return fail(lineError(rule->line, what));
                o.rule = r;
            }
            zone.push_back(o);
        }
        zones[id->value] = std::move(zone);
        return true;
    }

    // A DTSTART or UNTIL as local wall-clock time.
    bool toLocal(const Property& p, const ParsedTime& t, TimeValue* local, std::string* note) {
        // A UTC time goes through the context's converter; a floating time or a bare date is taken
        // as wall-clock time unchanged; a time with a TZID goes to UTC by the file's own zone and
        // from there to local. Without a converter the first and last cases fail.
        if (t.utc) return context.localFromUtc && context.localFromUtc(t.value, local);
        const auto tz = p.params.find("TZID");
        if (t.dateOnly || tz == p.params.end()) {
            *local = t.value;
            return true;
        }
        const auto zone = zones.find(tz->second);
        if (zone == zones.end()) {
            *note = "its time zone " + tz->second +
                    " is not described in the file, so its time "
                    "was taken as local time";
            *local = t.value;
            return true;
        }
        return context.localFromUtc && context.localFromUtc(zoneToUtc(tz->second, t.value), local);
    }

    std::string text(const Property* p) const {
        if (!p) return "";
        // A line end is kept as LF alone, as the export writes it.
        std::string plain = unescapeText(p->value);
        plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
        return context.fromUtf8 ? context.fromUtf8(plain) : plain;
    }

    bool readEvent(const Component& event);
};

uint32_t findName(const char* const* names, uint32_t count, std::string_view name) {
    for (uint32_t i = 0; i < count; ++i)
        if (upper(name) == upper(names[i])) return i;
    // count itself is the mark for not found; callers then try the text as a number.
    return count;
}

// Repeat, interval, unit and days as an import reads them from the repeat
// property and the RRULE alone: the export adds the X- properties for
// exactly what this does not give back.
struct DerivedRule {
    bool ours = false;     // X-TOCKWISE-REPEAT present
    bool invalid = false;  // ... and names no repeat rule
    bool mapped = false;
    uint32_t type = RepeatJustOnce;
    // Taken from a default AlarmValues, so that the export compares against the values an import
    // would start with.
    uint32_t interval = AlarmValues{}.repeatInterval;
    uint32_t unit = AlarmValues{}.repeatUnit;
    uint8_t days = 0;
};

DerivedRule deriveRule(const char* repeatName, const Recurrence* rule) {
    DerivedRule d;
    if (repeatName) {
        const char* names[kRepeatTypeCount];
        for (uint32_t i = 0; i < kRepeatTypeCount; ++i) names[i] = kRepeatTypes[i].name;
        d.type = findName(names, kRepeatTypeCount, repeatName);
        // A code with no name (a damaged record) travels as its number.
        if (d.type == kRepeatTypeCount && !parseUnsigned(repeatName, &d.type))
            d.type = kRepeatTypeCount, d.invalid = true;
        d.ours = true;
    }
    if (rule) {
        uint32_t type = 0, interval = d.interval, unit = d.unit;
        uint8_t days = 0;
        if (mapRecurrence(*rule, &type, &interval, &unit, &days)) {
            d.mapped = true;
            // Our own repeat name wins over the RRULE, which then supplies details just when both
            // speak of the same type. If they differ, interval, unit and days stay at their
            // defaults.
            if (!d.ours) d.type = type;
            if (d.type == type) {
                if (type == RepeatEvery) d.interval = interval, d.unit = unit;
                if (type == RepeatSelectedDays) d.days = days;
            }
        }
    }
    return d;
}

std::string formatFlags(uint32_t flags) {
    std::string names;
    uint32_t rest = flags;
    for (const FlagInfo& f : kAlarmFlags)
        if (flags & f.bit) {
            names += (names.empty() ? "" : ",") + std::string(f.name);
            rest &= ~f.bit;
        }
    // One bit without a name makes the whole value a number, since names alone would lose it: if
    // bit 1 has a name and bit 64 has none, 65 is written.
    return rest ? std::to_string(flags) : names;
}

bool parseFlags(std::string_view text, uint32_t* flags) {
    *flags = 0;
    for (std::string_view part : split(text, ',')) {
        if (part.empty()) continue;
        uint32_t value = 0;
        bool known = false;
        for (const FlagInfo& f : kAlarmFlags)
            if (upper(part) == upper(f.name)) value = f.bit, known = true;
        // A part may be a name or a number, which covers both forms formatFlags writes; the values
        // are combined with OR.
        if (!known && !parseUnsigned(part, &value)) return false;
        *flags |= value;
    }
    return true;
}

std::string formatRule(const AlarmValues& a) {
    // parseRecurrence refuses INTERVAL=0, so a stored 0 goes out as 1. exportCalendar sees the
    // difference through deriveRule and adds X-TOCKWISE-INTERVAL with the real value.
    const uint32_t interval = a.repeatInterval ? a.repeatInterval : 1;
    if (a.repeatType == RepeatEvery && a.repeatUnit < kRepeatUnitCount)
        return std::string("FREQ=") + kFrequencies[a.repeatUnit] +
               ";INTERVAL=" + std::to_string(interval);
    // With no day ticked there is no RRULE at all, as an empty BYDAY would not parse;
    // X-TOCKWISE-REPEAT still carries the type.
    if (a.repeatType == RepeatSelectedDays && (a.weekDays & 0x7F)) {
        std::string days;
        // d % 7 puts Sunday (7, bit 0) last: a mask of 65 gives SA,SU.
        for (int d = 1; d <= 7; ++d)  // Monday first, as calendars show a week
            if (a.weekDays & (1u << (d % 7)))
                days += (days.empty() ? "" : ",") + std::string(kWeekDayCodes[d % 7]);
        return "FREQ=WEEKLY;BYDAY=" + days;
    }
    return "";
}

// Returns false for data it cannot read, which fails the whole import; an event without a start is
// skipped with a note and returns true. The order matters: time and rule first, then our own
// properties on top, and last the placing of events from other calendars.
bool Reader::readEvent(const Component& event) {
    AlarmValues a;
    const Property* start = event.find("DTSTART");
    const Property* summary = event.find("SUMMARY");
    const std::string label = summary ? unescapeText(summary->value) : "(no summary)";
    if (!start) {
        result.notes.push_back(label + ": it has no start time and was not imported");
        return true;
    }
    ParsedTime t;
    if (!parseDateTime(start->value, &t))
        return fail(lineError(start->line, "DTSTART " + start->value + " is not a date or time"));
    std::string note;
    TimeValue local = 0;
    if (!toLocal(*start, t, &local, &note))
        return fail(lineError(start->line, "DTSTART " + start->value + " has no local time"));
    a.time = local;
    a.text = text(summary).substr(0, kAlarmTextMaxLength);

    const Property* repeat = event.find("X-TOCKWISE-REPEAT");
    std::optional<Recurrence> rule;
    if (const Property* p = event.find("RRULE")) {
        Recurrence r;
        std::string what;
        if (!parseRecurrence(p->value, &r, &what)) return fail(lineError(p->line, what));
        rule = r;
    }
    const std::string repeatText = repeat ? unescapeText(repeat->value) : "";
    const DerivedRule d =
        deriveRule(repeat ? repeatText.c_str() : nullptr, rule ? &*rule : nullptr);
    if (d.invalid)
        return fail(lineError(repeat->line,
                              "X-TOCKWISE-REPEAT " + repeat->value + " is not a repeat rule"));
    a.repeatType = d.type;
    a.repeatInterval = d.interval;
    a.repeatUnit = d.unit;
    a.weekDays = d.days;

    // Our own properties give back what iCalendar has no word for.
    for (const Property& p : event.properties) {
        // Names with our prefix that match no branch below leave ok at true, so they are ignored
        // and do not stop the import. X-TOCKWISE-REPEAT is one of them, as it was used above.
        if (p.name.rfind("X-TOCKWISE-", 0) != 0) continue;
        const std::string value = unescapeText(p.value);
        bool ok = true;
        if (p.name == "X-TOCKWISE-ACTION") {
            const char* names[kActionCount];
            for (uint32_t i = 0; i < kActionCount; ++i) names[i] = kActions[i].name;
            a.action = findName(names, kActionCount, value);
            if (a.action == kActionCount) ok = parseUnsigned(value, &a.action);
        } else if (p.name == "X-TOCKWISE-TARGET") {
            a.target = text(&p).substr(0, kTargetMaxLength);
        } else if (p.name == "X-TOCKWISE-PARAMETERS") {
            a.parameters = text(&p).substr(0, kRunParametersMaxLength);
        } else if (p.name == "X-TOCKWISE-FLAGS") {
            ok = parseFlags(value, &a.flags);
        } else if (p.name == "X-TOCKWISE-ENABLED") {
            ok = parseUnsigned(value, &a.enabled);
        } else if (p.name == "X-TOCKWISE-REPEAT-SOUND") {
            ok = parseUnsigned(value, &a.repeatSound);
        } else if (p.name == "X-TOCKWISE-WARN-OR-CUTOFF") {
            ok = parseUnsigned(value, &a.warnOrCutoff);
        } else if (p.name == "X-TOCKWISE-DAYS") {
            // Replaces the mask derived from the RRULE. That was set before this loop, so it does
            // not matter where in the event the RRULE stands.
            uint32_t days = 0;
            ok = parseUnsigned(value, &days) && days <= 0x7F;
            a.weekDays = static_cast<uint8_t>(days);
        } else if (p.name == "X-TOCKWISE-INTERVAL") {
            const auto parts = split(value, ' ');
            ok = parts.size() == 2 && parseUnsigned(parts[0], &a.repeatInterval);
            if (ok) {
                a.repeatUnit = findName(kRepeatUnitNames, kRepeatUnitCount, parts[1]);
                if (a.repeatUnit == kRepeatUnitCount) ok = parseUnsigned(parts[1], &a.repeatUnit);
            }
        } else if (p.name == "X-TOCKWISE-TIME") {
            // Nineteen digits fit in 64 bits. The exact time is used just when its whole second
            // equals DTSTART, so an event moved in another calendar program keeps the new DTSTART
            // and not the old exact time.
            uint64_t exact = 0;
            ok = !value.empty() && value.size() <= 19;
            for (char c : value) {
                ok = ok && c >= '0' && c <= '9';
                exact = exact * 10 + static_cast<uint64_t>(c - '0');
            }
            // Only the fraction of a second that DTSTART cannot hold.
            if (ok && exact - exact % kTimeSecond == a.time) a.time = exact;
        }
        if (!ok) return fail(lineError(p.line, p.name + " " + p.value + " is not valid"));
    }
    if (!note.empty()) result.notes.push_back(label + ": " + note);

    // Our own exports skip this whole block and keep the time they were written with, past times
    // included.
    if (!d.ours) {
        // Another calendar's event: place it where it next happens, so that an
        // import does not replay a calendar's past as missed alarms.
        if (rule && !d.mapped) {
            TimeValue untilValue = kNoAlarmTime;
            if (rule->until) {
                // A copy of DTSTART lends its TZID, since UNTIL itself carries none and is read in
                // the event's zone unless it ends in Z.
                Property untilProperty = *start;
                std::string ignored;
                if (!toLocal(untilProperty, *rule->until, &untilValue, &ignored))
                    untilValue = rule->until->value;
                // A bare date includes its whole day: midnight plus a day less one unit.
                if (rule->until->dateOnly) untilValue += kTimeDay - 1;
            }
            // The rule steps in the event's own frame; local time is close enough for the next one.
            TimeValue next = 0;
            bool ended = false;
            if (!occurrenceFrom(*rule, a.time, context.localNow, untilValue, &next, &ended)) {
                result.notes.push_back(label +
                                       ": its repeat rule could not be followed; imported "
                                       "once at its start" +
                                       std::string(a.time < context.localNow ? ", disabled" : ""));
                if (a.time < context.localNow) a.enabled = 0;
            } else if (ended) {
                // deriveRule left the type at RepeatJustOnce as nothing was mapped, so a new time
                // is enough to make this a one-time alarm.
                a.time = next;
                a.enabled = 0;
                result.notes.push_back(label +
                                       ": its repeats ended before today; imported as a "
                                       "disabled one-time alarm at the last one");
            } else {
                a.time = next;
                result.notes.push_back(label +
                                       ": its repeat rule has no equal here; imported as "
                                       "a one-time alarm at its next occurrence");
            }
        } else if (d.mapped) {
            RepeatRule r{a.repeatType, a.repeatInterval, a.repeatUnit, a.weekDays};
            TimeValue next = 0;
            // The alarm stays a repeating one and just its time moves up to the next occurrence; a
            // start still ahead is left alone.
            if (a.time < context.localNow &&
                nextOccurrence(r, a.time, context.localNow, Normal, &next))
                a.time = next;
        } else if (a.time < context.localNow) {
            a.enabled = 0;
            result.notes.push_back(label + ": it was in the past; imported disabled");
        }
    }
    result.alarms.push_back(std::move(a));
    return true;
}

void addProperty(std::string& out, const char* name, const std::string& value) {
    appendLine(out, std::string(name) + ":" + value);
}

}  // namespace

// Writes one VEVENT per alarm it can date. The standard lines carry what other calendars
// understand; X-TOCKWISE- lines carry the rest, and several are left out where an import would
// arrive at the same value without them.
std::string exportCalendar(const std::vector<AlarmValues>& alarms, const CalendarContext& context,
                           size_t* skipped) {
    // Conversion first, then escaping: the mirror of Reader::text.
    auto utf8 = [&](const std::string& text) {
        return escapeText(context.toUtf8 ? context.toUtf8(text) : text);
    };
    std::string out;
    appendLine(out, "BEGIN:VCALENDAR");
    appendLine(out, "VERSION:2.0");
    appendLine(out, "PRODID:-//Tockwise//Alarms//EN");
    appendLine(out, "CALSCALE:GREGORIAN");
    size_t left = 0, n = 0;
    const AlarmValues defaults;
    const std::string stamp = formatDateTime(context.utcNow, true);
    for (const AlarmValues& a : alarms) {
        CivilTime c{};
        // A time without a four-digit year cannot be written as a DATE-TIME; such alarms are
        // counted for *skipped.
        if (!timeToCivil(a.time, &c) || c.year > kLastCalendarYear) {
            ++left;
            continue;
        }
        ++n;
        appendLine(out, "BEGIN:VEVENT");
        addProperty(out, "UID", std::to_string(a.time) + "-" + std::to_string(n) + "@tockwise");
        addProperty(out, "DTSTAMP", stamp);
        // Written with no Z and no TZID, so it reads back as the same wall-clock time in any zone.
        addProperty(out, "DTSTART", formatDateTime(a.time, false));
        addProperty(out, "SUMMARY", utf8(a.text));
        const std::string rule = formatRule(a);
        if (!rule.empty()) addProperty(out, "RRULE", rule);
        const char* repeat = repeatName(a.repeatType);
        addProperty(out, "X-TOCKWISE-REPEAT",
                    *repeat ? std::string(repeat) : std::to_string(a.repeatType));
        // What the import would read back from the lines above alone.
        Recurrence parsed;
        std::string ignored;
        // The rule just written is parsed again, so that d holds what importCalendar would derive
        // and the comparisons below add just the differences.
        const bool hasRule = !rule.empty() && parseRecurrence(rule, &parsed, &ignored);
        const DerivedRule d = deriveRule(*repeat ? repeat : "", hasRule ? &parsed : nullptr);
        const char* action = actionName(a.action);
        addProperty(out, "X-TOCKWISE-ACTION",
                    *action ? std::string(action) : std::to_string(a.action));
        if (!a.target.empty()) addProperty(out, "X-TOCKWISE-TARGET", utf8(a.target));
        if (!a.parameters.empty()) addProperty(out, "X-TOCKWISE-PARAMETERS", utf8(a.parameters));
        if (a.flags) addProperty(out, "X-TOCKWISE-FLAGS", formatFlags(a.flags));
        // The import starts from a default AlarmValues, so a missing line means the default.
        // Changing a default changes how existing exports read back.
        if (a.enabled != defaults.enabled)
            addProperty(out, "X-TOCKWISE-ENABLED", std::to_string(a.enabled));
        if (a.repeatSound != defaults.repeatSound)
            addProperty(out, "X-TOCKWISE-REPEAT-SOUND", std::to_string(a.repeatSound));
        if (a.warnOrCutoff != defaults.warnOrCutoff)
            addProperty(out, "X-TOCKWISE-WARN-OR-CUTOFF", std::to_string(a.warnOrCutoff));
        if (a.repeatInterval != d.interval || a.repeatUnit != d.unit) {
            const char* unit = unitName(a.repeatUnit);
            addProperty(out, "X-TOCKWISE-INTERVAL",
                        std::to_string(a.repeatInterval) + " " +
                            (*unit ? std::string(unit) : std::to_string(a.repeatUnit)));
        }
        if ((a.weekDays & 0x7F) != d.days)
            addProperty(out, "X-TOCKWISE-DAYS", std::to_string(a.weekDays & 0x7F));
        if (a.time % kTimeSecond) addProperty(out, "X-TOCKWISE-TIME", std::to_string(a.time));
        appendLine(out, "BEGIN:VALARM");
        addProperty(out, "ACTION", "DISPLAY");
        addProperty(out, "DESCRIPTION", a.text.empty() ? "Alarm" : utf8(a.text));
        // A zero offset from the start, so other calendars ring at the moment the event begins.
        addProperty(out, "TRIGGER", "PT0S");
        appendLine(out, "END:VALARM");
        appendLine(out, "END:VEVENT");
    }
    appendLine(out, "END:VCALENDAR");
    if (skipped) *skipped = left;
    return out;
}

CalendarImport importCalendar(std::string_view text, const CalendarContext& context) {
    Reader reader{context, {}, {}, {}};
    Component root;
    std::string error;
    if (!parseComponents(text, &root, &error)) {
        reader.result.error = error;
        return reader.result;
    }
    reader.result.ok = true;
    for (const Component& calendar : root.children) {
        if (calendar.name != "VCALENDAR") continue;
        // Zones are read before events, because a VTIMEZONE may stand after the events that use
        // it. A failed one ends this loop, and the check in the next loop then stops the events.
        for (const Component& c : calendar.children)
            if (c.name == "VTIMEZONE" && !reader.readZone(c)) break;
        for (const Component& c : calendar.children) {
            if (!reader.result.ok) break;
            if (c.name == "VEVENT" && !reader.readEvent(c)) break;
        }
        if (!reader.result.ok) break;
    }
    // All or nothing: one malformed event leaves no alarms, so a caller cannot take in half a
    // calendar. The notes stay.
    if (!reader.result.ok) reader.result.alarms.clear();
    return reader.result;
}
