// The calendar files against a real RFC 5545 implementation (Debian's
// python3-icalendar and python3-recurring-ical-events, run by
// tests/peer/icalendar_peer.py): what it expands from an export must be what
// the scheduler steps through, and what it writes must import as meant.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calendar_fixture.h"
#include "fake_platform.h"
#include "fake_system_clock.h"
#include "platform/code_page.h"
#include "schedule/icalendar.h"
#include "schedule/next_occurrence.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "test_files.h"

namespace {

// Writes local time in the basic iCalendar form without a zone, so 1 January 2027 at 5:00 becomes
// 20270101T050000. The peer's output is compared with this text character by character.
std::string stamp(TimeValue t) {
    CivilTime c{};
    timeToCivil(t, &c);
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02uT%02u%02u%02u", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return text;
}

// The peer's output, or "" with a test failure when it cannot run.
std::string runPeer(const std::string& arguments) {
    // Standard error is joined to the output so that a Python traceback appears in the failure
    // message. The arguments reach the shell as they are, so a path in them must not contain
    // blanks.
    const std::string command = std::string("/usr/bin/python3 ") + TOCKWISE_SOURCE_DIR +
                                "/tests/peer/icalendar_peer.py " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return "";
    }
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // The pipe has been read to its end by now, so the peer was never cut off while writing. The
    // status is 0 only when it exited normally with code 0; otherwise the test is marked failed
    // but the output is still returned.
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

using calendar_test::at;
using calendar_test::context;

class CalendarPeerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetFakePlatform();
        // Local time is one hour ahead of UTC, which the expected times of the import test below
        // rely on.
        fakeSystemClock.localMinusUtc = static_cast<int64_t>(kTimeHour);
        ASSERT_TRUE(tmp.ok());
    }
    TempDirectory tmp{"icalendar-peer"};
};

TEST_F(CalendarPeerTest, ThePeerExpandsAnExportToTheSchedulersOccurrences) {
    // Starts before, inside and after the window's start; intervals that keep
    // two years to a few hundred occurrences each.
    const std::vector<AlarmValues> alarms = {
        {.time = at(2026, 12, 20, 23, 59, 59),
         .repeatType = RepeatEvery,
         .repeatInterval = 200'003,
         .repeatUnit = UnitSeconds},
        {.time = at(2026, 12, 1, 0, 7),
         .repeatType = RepeatEvery,
         .repeatInterval = 4001,
         .repeatUnit = UnitMinutes},
        {.time = at(2027, 1, 1, 5),
         .repeatType = RepeatEvery,
         .repeatInterval = 67,
         .repeatUnit = UnitHours},
        {.time = at(2026, 11, 30, 7, 30),
         .repeatType = RepeatEvery,
         .repeatInterval = 3,
         .repeatUnit = UnitDays},
        {.time = at(2026, 12, 24, 18),
         .repeatType = RepeatEvery,
         .repeatInterval = 2,
         .repeatUnit = UnitWeeks},
        {.time = at(2025, 1, 31, 8),
         .repeatType = RepeatEvery,
         .repeatInterval = 1,
         .repeatUnit = UnitMonths},  // months without a 31st are passed over
        {.time = at(2026, 10, 30, 8),
         .repeatType = RepeatEvery,
         .repeatInterval = 5,
         .repeatUnit = UnitMonths},
        {.time = at(2024, 2, 29, 12),
         .repeatType = RepeatEvery,
         .repeatInterval = 1,
         .repeatUnit = UnitYears},  // only leap years
        {.time = at(2027, 6, 1, 12),
         .repeatType = RepeatEvery,
         .repeatInterval = 2,
         .repeatUnit = UnitYears},
        {.time = at(2026, 12, 24, 6, 45), .repeatType = RepeatSelectedDays, .weekDays = 0b0010010},
        {.time = at(2027, 3, 7, 21, 15), .repeatType = RepeatSelectedDays, .weekDays = 0b1111111},
        {.time = at(2027, 1, 2, 10), .repeatType = RepeatSelectedDays, .weekDays = 0b0000001},
        {.time = at(2027, 5, 17, 9, 30), .text = "Just once"},
        {.time = at(2027, 8, 1, 9, 30), .repeatType = RepeatDeleteAfter, .text = "Delete after"},
    };
    const std::string path = tmp.host() + "export.ics";
    ASSERT_TRUE(writeFileBytes(path, exportCalendar(alarms, context())));
    // The window covers 730 days, up to 20 December 2028 at 09:00:01. It therefore contains 29
    // February 2028, the only occurrence the leap day alarm can have in it.
    const TimeValue first = at(2026, 12, 21, 9, 0, 1), last = first + 730 * kTimeDay;

    // UID of the n-th event, as the export wrote them.
    std::vector<std::string> uids;
    // Lines of a calendar file end in CRLF and getline removes only the LF. The length minus 5
    // takes off the four characters of the prefix and the CR: a line of 8 characters with its CR
    // leaves a UID of 3.
    std::istringstream lines(*readFileBytes(path));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("UID:", 0) == 0) uids.push_back(line.substr(4, line.size() - 5));
    // The UIDs are matched to alarms by position, so there must be exactly one for each alarm.
    ASSERT_EQ(uids.size(), alarms.size());

    std::map<std::string, std::string> peer;
    std::istringstream out(runPeer("expand " + path + " " + stamp(first) + " " + stamp(last)));
    for (std::string line; std::getline(out, line);) {
        // A line is a UID followed by its start times, separated by blanks. A line with no blank
        // is an event without occurrences and is kept as an empty list.
        const size_t space = line.find(' ');
        peer[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    for (size_t i = 0; i < alarms.size(); ++i) {
        const AlarmValues& a = alarms[i];
        const RepeatRule rule{a.repeatType, a.repeatInterval, a.repeatUnit, a.weekDays};
        std::string ours;
        size_t count = 0;
        // Steps from the alarm's own first time, because the interval counts from there, and
        // records only times from first up to but not including last. Passing t + 1 asks for what
        // follows t. The leap day alarm goes from 2024, which is skipped, to 2028, which is
        // recorded, and stops at 2032. A rule without a further time ends the loop.
        for (TimeValue t = a.time, next = 0; t < last; t = next) {
            if (t >= first) ours += (count++ ? " " : "") + stamp(t);
            if (!nextOccurrence(rule, t, t + 1, Normal, &next)) break;
        }
        // Without this an alarm missing from the peer's output would pass, since the map yields an
        // empty text for an unknown UID and that would equal an empty list here.
        EXPECT_GT(count, 0u) << "alarm " << i << " has nothing in the window";
        EXPECT_EQ(peer[uids[i]], ours) << "alarm " << i << " (" << uids[i] << ")";
    }
}

TEST_F(CalendarPeerTest, ACalendarWrittenByThePeerImportsAsMeant) {
    const std::string path = tmp.host() + "peer.ics";
    runPeer("write " + path);
    const auto text = readFileBytes(path);
    ASSERT_TRUE(text);
    const CalendarImport r = importCalendar(*text, context());
    ASSERT_TRUE(r.ok) << r.error;
    std::map<std::string, AlarmValues> byText;
    for (const AlarmValues& a : r.alarms) byText[a.text] = a;
    // Seven repeating events and five others. Two events with the same text would fall together in
    // the map and make the count too small.
    ASSERT_EQ(byText.size(), 12u);
    // Each unit has an interval of its own, so a mix-up between two events cannot go unnoticed.
    const struct {
        const char* text;
        uint32_t unit;
        uint32_t interval;
    } every[] = {{"Every 2 secondly", UnitSeconds, 2}, {"Every 3 minutely", UnitMinutes, 3},
                 {"Every 4 hourly", UnitHours, 4},     {"Every 5 daily", UnitDays, 5},
                 {"Every 6 weekly", UnitWeeks, 6},     {"Every 7 monthly", UnitMonths, 7},
                 {"Every 8 yearly", UnitYears, 8}};
    for (const auto& e : every) {
        const AlarmValues& a = byText[e.text];
        EXPECT_EQ(a.repeatType, RepeatEvery) << e.text;
        EXPECT_EQ(a.repeatUnit, e.unit) << e.text;
        EXPECT_EQ(a.repeatInterval, e.interval) << e.text;
        EXPECT_EQ(a.time, at(2027, 1, 5, 6, 30)) << e.text;
        EXPECT_EQ(a.action, ActionWindowOnly) << e.text;
    }
    // RFC 5545 writes a semicolon or comma in text behind a backslash. Finding the alarm under
    // this key shows that the backslashes were removed; otherwise the lookup would add an empty
    // record and the checks below would fail.
    const AlarmValues& standup = byText["Standup; daily, at 9"];
    EXPECT_EQ(standup.repeatType, RepeatSelectedDays);
    EXPECT_EQ(standup.weekDays, 0b0111110);
    EXPECT_EQ(standup.time, at(2027, 1, 4, 9));
    EXPECT_EQ(byText["Dentist \xE9t\xE9"].time, at(2027, 2, 3, 14, 15));  // UTF-8 to the code page
    EXPECT_EQ(byText["Dentist \xE9t\xE9"].repeatType, RepeatJustOnce);
    // 12:00 at UTC-4 in summer is 16:00 UTC, 17:00 here; 18:00 UTC is 19:00 here.
    EXPECT_EQ(byText["Call west"].time, at(2027, 7, 1, 17));
    EXPECT_EQ(byText["Launch"].time, at(2027, 3, 1, 19));
    // No repeat rule here for "the third Friday": once, at the next one, and said so.
    EXPECT_EQ(byText["Third Friday"].repeatType, RepeatJustOnce);
    // 1 January 2027 is a Friday, so the third Friday of that month is the 15th.
    EXPECT_EQ(byText["Third Friday"].time, at(2027, 1, 15, 16));
    // Only the rule that could not be kept is reported; the other eleven events import without a
    // note.
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].rfind("Third Friday: ", 0), 0u) << r.notes[0];
}

}  // namespace
