/*
 * Checks the conversion between alarms and iCalendar text in both directions, first in memory and
 * then against an alarm database on disk. The in-memory tests hand alarm values or calendar text
 * straight to exportCalendar and importCalendar and compare what comes back, including the notes
 * and errors. The database tests go through the exchange functions, which also read and write the
 * record file. The fake clock, the program state and the open record file are globals shared by
 * the tests, so the fixtures set them up again before each test. Foreign events are built from
 * small text helpers whose fixed line counts matter to one expected error message.
 */
#include "schedule/icalendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar_fixture.h"
#include "data_files.h"
#include "fake_platform.h"
#include "fake_system_clock.h"
#include "platform/code_page.h"
#include "program_state.h"
#include "schedule/alarm_exchange.h"
#include "storage/alarm_record.h"
#include "storage/record_file.h"
#include "test_files.h"

namespace {

using calendar_test::at;
using calendar_test::context;

std::string calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

// Adds three lines before the caller's own, which makes the first of them the fourth line of the
// event. The UID is the same for each event, yet tests with several events expect one alarm for
// each, so a repeated UID must not merge them.
std::string event(const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:x@test\r\nDTSTAMP:20261201T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

class CalendarTest : public ::testing::Test {
  protected:
    // Local time runs one hour ahead of UTC in these tests: 07:30 UTC becomes 08:30 local. The
    // offset is set after the platform reset so that the reset cannot overwrite it.
    void SetUp() override {
        resetFakePlatform();
        fakeSystemClock.localMinusUtc = static_cast<int64_t>(kTimeHour);
    }
};

// Each alarm stresses a different part of the format, and whole records are compared, so a field
// that export drops or import rounds shows up under the alarm's index.
TEST_F(CalendarTest, ExportThenImportGivesBackEveryField) {
    std::vector<AlarmValues> alarms;
    auto add = [&](AlarmValues a) { alarms.push_back(a); };
    add({.time = at(2026, 12, 24, 7, 30), .text = "Wake up"});
    add({.time = at(2027, 1, 31, 8, 0),
         .repeatType = RepeatEvery,
         .repeatInterval = 1,
         .repeatUnit = UnitMonths,
         .action = ActionPlayWaveFile,
         .flags = AlarmFlags::Casual,
         .target = "C:\\Media\\chimes.wav"});
    // The interval grows with the unit (3, 4, 5 and so on), so every unit comes with an interval
    // of its own and a mix-up between two records cannot pass unnoticed.
    for (uint32_t unit = 0; unit < kRepeatUnitCount; ++unit)
        add({.time = at(2026, 12, 22, 6, 0),
             .repeatType = RepeatEvery,
             .repeatInterval = 3 + unit,
             .repeatUnit = unit});
    // A plain RRULE with INTERVAL=0 is refused as malformed in a later test, yet this 0 has to
    // survive the trip and must not come back as 1.
    add({.time = at(2026, 12, 22, 6, 0),
         .repeatType = RepeatEvery,
         .repeatInterval = 0,
         .repeatUnit = UnitDays});  // 0 counts as 1 but is stored as 0
    // Bit 0 of weekDays is Sunday and bit 6 Saturday, so this mask is Monday to Friday.
    add({.time = at(2026, 12, 21, 6, 45),
         .repeatType = RepeatSelectedDays,
         .weekDays = 0b0111110,
         .action = ActionRunFile,
         .warnOrCutoff = 30,
         .target = "C:\\Tools\\backup.cmd",
         .parameters = "/quiet /all"});
    // With no day ticked there is nothing to list in BYDAY, but the alarm must still come back as
    // a selected-days rule and not as a one-time alarm.
    add({.time = at(2026, 12, 21, 6, 45), .repeatType = RepeatSelectedDays, .weekDays = 0});
    add({.time = at(2026, 12, 23, 12, 0),
         .repeatType = RepeatDeleteAfter,
         .repeatInterval = 5,
         .repeatUnit = UnitMinutes});
    // The day mask is set although the rule is a boot delay: a field has to be kept even when the
    // repeat type is not the one that is about days.
    add({.time = at(2026, 12, 21, 0, 0),
         .repeatType = RepeatSetOnBoot,
         .repeatInterval = 2,
         .repeatUnit = UnitHours,
         .weekDays = 0b1000001});
    // The extra 1234567 ticks of 100 ns are about 0.12 s, which a DATE-TIME in whole seconds
    // cannot hold, so the fraction has to be carried separately. The text has the characters that
    // iCalendar escapes: semicolon, comma, backslash and line break.
    add({.time = at(2026, 12, 25, 10, 0) + 1234567,
         .enabled = 0,
         .action = 99,
         .flags = 0x1F,
         .repeatSound = 0,
         .text = "Semicolons; commas, back\\slashes\nand a second line"});
    // An enabled value of 7 must come back as 7, not be reduced to 1. The text holds bytes above
    // 0x7F, which go out as UTF-8 and have to return as the same single bytes.
    add({.time = at(2026, 12, 26, 10, 0),
         .enabled = 7,
         .action = ActionRemoteShutdown,
         .flags = AlarmFlags::Neuron | AlarmFlags::Log,
         .text = "Caf\xE9 \xBD price",
         .target = "SERVER-2"});
    // The 298 characters do not fit in a line of 75 octets, so export has to fold them and import
    // has to join the pieces without adding or losing a character.
    add({.time = at(1601, 1, 1),
         .repeatType = 17,
         .repeatUnit = 12,
         .text = std::string(298, 'x')});

    // Starts at a value other than 0, so the check proves that export writes the count and does
    // not merely leave it alone.
    size_t skipped = 99;
    const std::string text = exportCalendar(alarms, context(), &skipped);
    EXPECT_EQ(skipped, 0u);
    const CalendarImport back = importCalendar(text, context());
    ASSERT_TRUE(back.ok) << back.error;
    // Stops here when the counts differ, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(back.alarms.size(), alarms.size());
    for (size_t i = 0; i < alarms.size(); ++i)
        EXPECT_EQ(back.alarms[i], alarms[i]) << "alarm " << i;
    // A note marks an event that could not be taken over exactly, so the program's own export must
    // produce none.
    EXPECT_TRUE(back.notes.empty());
}

TEST_F(CalendarTest, ExportIsWellFormedText) {
    // 203 bytes before encoding, more once the three high bytes become UTF-8, so the text needs at
    // least three physical lines.
    const std::string longText = std::string(100, 'a') + "\xE9\xE9\xE9" + std::string(100, 'b');
    const std::string text = exportCalendar({{.time = at(2026, 12, 24, 7, 30),
                                              .repeatType = RepeatSelectedDays,
                                              .weekDays = 0b1000011,
                                              .text = longText}},
                                            context());
    // Searching backwards from position 0 can match only at the start of the text, which makes
    // this a test for a prefix.
    EXPECT_EQ(text.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nDTSTART:20261224T073000\r\n"), std::string::npos);
    // The mask has Sunday (bit 0), Monday (bit 1) and Saturday (bit 6) set. The list is written
    // from Monday on, so Sunday comes last although its bit is the lowest.
    EXPECT_NE(text.find("\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,SA,SU\r\n"), std::string::npos);
    // The stamp is in UTC: 08:00 here is 09:00 local with the fixture's one-hour offset, while
    // DTSTART above stays in local time without a Z.
    EXPECT_NE(text.find("\r\nDTSTAMP:20261221T080000Z\r\n"), std::string::npos);
    EXPECT_NE(text.find("BEGIN:VALARM\r\nACTION:DISPLAY\r\n"), std::string::npos);
    // Lines end in CR LF, fold within 75 octets and never split a UTF-8 character.
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 75u) << line;
        // A line that begins with a space continues the one before. The octet after that space
        // must not have the form 10xxxxxx, which in UTF-8 is the inside of a character: 0xC3 may
        // stand there, 0xA9 may not. The bounds test keeps the last line from looking past the
        // end.
        if (end + 2 < text.size() && text[end + 2] == ' ') {
            EXPECT_NE(static_cast<unsigned char>(text[end + 3]) & 0xC0, 0x80u);
        }
        start = end + 2;
    }
    EXPECT_EQ(text.find('\n', 0) - 1, text.find('\r'));
    // Years past 9999 have no DATE-TIME: left out and counted.
    size_t skipped = 0;
    exportCalendar({{.time = at(10000, 1, 1)}}, context(), &skipped);
    EXPECT_EQ(skipped, 1u);
}

// One foreign event and the alarm it should become. Only the property lines that differ are given;
// the test adds the SUMMARY and the wrapping.
struct ForeignCase {
    const char* what;
    std::string lines;
    TimeValue time;
    // For rules other than RepeatEvery the cases expect 10 and UnitSeconds here, the values an
    // import leaves when the event gives no interval to store.
    uint32_t repeatType, interval, unit;
    uint8_t days;
    uint32_t enabled;
    // Set when the alarm is only an approximation of the event or is imported disabled. An exact
    // match must stay without a note.
    bool noted;
};

TEST_F(CalendarTest, EventsOfOtherCalendarsMapToTheNearestRule) {
    // The expected times follow from a clock at 09:00 on Monday 2026-12-21. Weekdays at 06:45 have
    // passed for today, so Tuesday is next. Every second month from 31 January 2026 reaches
    // September and November, which have no 31st, and so lands on 31 January 2027. The second
    // Tuesday of December was the 8th, which leaves 12 January. Every 90 minutes from 08:00 gives
    // 09:30. Rules with no equivalent become a single alarm at the next occurrence, and ones that
    // are over become a disabled alarm at the last.
    const ForeignCase cases[] = {
        {"floating, no rule", "DTSTART:20261224T073000\r\n", at(2026, 12, 24, 7, 30),
         RepeatJustOnce, 10, UnitSeconds, 0, 1, false},
        {"UTC converted to local", "DTSTART:20261224T073000Z\r\n", at(2026, 12, 24, 8, 30),
         RepeatJustOnce, 10, UnitSeconds, 0, 1, false},
        {"a whole day", "DTSTART;VALUE=DATE:20261225\r\n", at(2026, 12, 25), RepeatJustOnce, 10,
         UnitSeconds, 0, 1, false},
        {"past and once: disabled", "DTSTART:20200101T100000\r\n", at(2020, 1, 1, 10),
         RepeatJustOnce, 10, UnitSeconds, 0, 0, true},
        {"weekdays", "DTSTART:20261221T064500\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\r\n",
         at(2026, 12, 22, 6, 45), RepeatSelectedDays, 10, UnitSeconds, 0b0111110, 1, false},
        {"every other month, moved past today",
         "DTSTART:20260131T080000\r\nRRULE:FREQ=MONTHLY;INTERVAL=2\r\n", at(2027, 1, 31, 8),
         RepeatEvery, 2, UnitMonths, 0, 1, false},
        {"yearly on 29 February", "DTSTART:20240229T090000\r\nRRULE:FREQ=YEARLY\r\n",
         at(2028, 2, 29, 9), RepeatEvery, 1, UnitYears, 0, 1, false},
        {"COUNT: once, at the next occurrence",
         "DTSTART:20261201T100000\r\nRRULE:FREQ=DAILY;COUNT=30\r\n", at(2026, 12, 21, 10),
         RepeatJustOnce, 10, UnitSeconds, 0, 1, true},
        {"ended: disabled at the last one",
         "DTSTART:20261201T100000\r\nRRULE:FREQ=DAILY;UNTIL=20261205T235959\r\n",
         at(2026, 12, 5, 10), RepeatJustOnce, 10, UnitSeconds, 0, 0, true},
        {"last day of the month", "DTSTART:20261130T180000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1\r\n",
         at(2026, 12, 31, 18), RepeatJustOnce, 10, UnitSeconds, 0, 1, true},
        {"second Tuesday", "DTSTART:20261110T120000\r\nRRULE:FREQ=MONTHLY;BYDAY=2TU\r\n",
         at(2027, 1, 12, 12), RepeatJustOnce, 10, UnitSeconds, 0, 1, true},
        {"last working day (BYSETPOS)",
         "DTSTART:20261001T170000\r\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\r\n",
         at(2026, 12, 31, 17), RepeatJustOnce, 10, UnitSeconds, 0, 1, true},
        {"every 90 minutes, ten times",
         "DTSTART:20261221T080000\r\nRRULE:FREQ=MINUTELY;INTERVAL=90;COUNT=10\r\n",
         at(2026, 12, 21, 9, 30), RepeatJustOnce, 10, UnitSeconds, 0, 1, true},
        {"Thanksgiving", "DTSTART:20201126T150000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH\r\n",
         at(2027, 11, 25, 15), RepeatJustOnce, 10, UnitSeconds, 0, 1, true},
    };
    for (const ForeignCase& c : cases) {
        const CalendarImport r =
            importCalendar(calendar(event("SUMMARY:Event\r\n" + c.lines)), context());
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        ASSERT_EQ(r.alarms.size(), 1u) << c.what;
        const AlarmValues& a = r.alarms[0];
        EXPECT_EQ(a.time, c.time) << c.what;
        EXPECT_EQ(a.repeatType, c.repeatType) << c.what;
        EXPECT_EQ(a.repeatInterval, c.interval) << c.what;
        EXPECT_EQ(a.repeatUnit, c.unit) << c.what;
        EXPECT_EQ(a.weekDays, c.days) << c.what;
        EXPECT_EQ(a.enabled, c.enabled) << c.what;
        EXPECT_EQ(a.action, ActionWindowOnly) << c.what;
        EXPECT_EQ(a.text, "Event") << c.what;
        EXPECT_EQ(r.notes.size(), c.noted ? 1u : 0u) << c.what;
    }
}

TEST_F(CalendarTest, TimeZonesDescribedInTheFileAreConvertedWithTheirDaylightSaving) {
    // Daylight time (UTC-4) starts on the second Sunday of March and standard time (UTC-5) on the
    // first Sunday of November. The same 09:00 is therefore 14:00 UTC in January but 13:00 UTC in
    // June.
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
        "BEGIN:STANDARD\r\nDTSTART:20071104T020000\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    // The second event puts the zone name in quotes, which must find the same zone as the bare
    // name.
    const CalendarImport r =
        importCalendar(calendar(zone + event("DTSTART;TZID=America/New_York:20270115T090000\r\n") +
                                event("DTSTART;TZID=\"America/New_York\":20270615T090000\r\n") +
                                event("DTSTART;TZID=Mars/Olympus:20270615T090000\r\n")),
                       context());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.alarms.size(), 3u);
    EXPECT_EQ(r.alarms[0].time, at(2027, 1, 15, 15));  // 14:00 UTC, local one hour east
    EXPECT_EQ(r.alarms[1].time, at(2027, 6, 15, 14));  // 13:00 UTC in summer time
    EXPECT_EQ(r.alarms[2].time, at(2027, 6, 15, 9));   // an unknown zone: taken as local
    // One note for three events: the two converted ones are exact, and only the event with the
    // undefined zone has something to report.
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("Mars/Olympus"), std::string::npos);
}

TEST_F(CalendarTest, MalformedCalendarsImportNothingAndSayWhere) {
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "no calendar"},
        {"hello\r\n", "Line 1"},
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20261224T073000\r\n", "ends inside VEVENT"},
        {calendar(event("DTSTART:20261224T073000\r\n") + event("DTSTART:2026-12-24\r\n")),
         "Line 12"},
        {calendar(event("DTSTART:20261224T073000\r\nRRULE:FREQ=FORTNIGHTLY\r\n")), "FREQ"},
        {calendar(event("DTSTART:20261224T073000\r\nRRULE:FREQ=DAILY;INTERVAL=0\r\n")), "INTERVAL"},
        {calendar(event("DTSTART:20261224T073000\r\nX-TOCKWISE-REPEAT:Sometimes\r\n")),
         "Sometimes"},
        {calendar(event("DTSTART:20261231T250000\r\n")), "DTSTART"},
        {calendar(event("DTSTART;TZID=\"open:20261224T073000\r\n")), "quote"},
        {calendar("END:VEVENT\r\n"), "without its BEGIN"},
        {" continued\r\n" + calendar(""), "continuation"},
    };
    for (const auto& c : cases) {
        const CalendarImport r = importCalendar(c.text, context());
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_TRUE(r.alarms.empty());
        // Looks for a fragment only, so the rest of the message can be reworded without touching
        // the test.
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
}

class CalendarDatabaseTest : public CalendarTest {
  protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base one must be called here or the
        // clock offset would be missing.
        CalendarTest::SetUp();
        resetProgramState();
        ASSERT_TRUE(tmp.ok());
    }
    // Runs before the fixture's members are destroyed, so the record file is closed while its
    // directory object still exists.
    void TearDown() override { closeFile(recordFile.file); }
    TempDirectory tmp{"icalendar"};
};

TEST_F(CalendarDatabaseTest, ImportAddsEveryAlarmAndExportWritesThemAll) {
    // The second record is a deleted slot with text in it, ready to show whether an import reuses
    // the slot and clears what it held.
    ASSERT_TRUE(openAlarmDatabase(
        tmp.host() + "sTokAlm.dat",
        {{.time = at(2026, 12, 24, 7), .text = "Kept"}, {.status = StatusDeleted, .text = "Old"}}));
    // After C++ unescaping the file holds a backslash before the comma and two backslashes in the
    // path. Import has to undo that second layer as well, giving a bare comma and a single
    // backslash.
    const std::string text =
        calendar(event("DTSTART:20261230T080000\r\nSUMMARY:New year\\, almost\r\n"
                       "X-TOCKWISE-REPEAT:Just Once\r\nX-TOCKWISE-ACTION:Run File\r\n"
                       "X-TOCKWISE-TARGET:C:\\\\notes.txt\r\n") +
                 event("DTSTART:20261222T070000\r\nSUMMARY:Daily\r\nRRULE:FREQ=DAILY\r\n"));
    const ExchangeResult in = importAlarmsFromText(text);
    ASSERT_TRUE(in.ok) << in.message;
    EXPECT_EQ(in.count, 2u);
    const std::vector<AlarmValues> all = readAllAlarms();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text, "Kept");
    // Fields not named here keep the defaults of AlarmValues, so the comparison covers them too.
    AlarmValues runFile{.time = at(2026, 12, 30, 8),
                        .action = ActionRunFile,
                        .text = "New year, almost",
                        .target = "C:\\notes.txt"};
    EXPECT_EQ(all[1], runFile);  // the deleted slot is taken, and nothing of "Old" is left
    EXPECT_EQ(all[2].repeatType, RepeatEvery);
    EXPECT_EQ(all[2].repeatUnit, UnitDays);

    // program() and host() give the same directory in two forms: the first for paths handed to the
    // program, the second for the test's own file access.
    const std::string path = tmp.program() + "alarms.ics";
    const ExchangeResult out = exportAlarmsToFile(path.c_str());
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.count, 3u);
    auto written = readFileBytes(tmp.host() + "alarms.ics");
    ASSERT_TRUE(written);
    const CalendarImport back = importCalendar(*written, context());
    ASSERT_TRUE(back.ok);
    // Compares order as well as content, so the export must follow the order of the records.
    EXPECT_EQ(back.alarms, all);
}

// The first event is valid and comes before the broken one, so an import that stored events as it
// parsed them would change the file and fail here.
TEST_F(CalendarDatabaseTest, ABrokenCalendarLeavesTheDatabaseAlone) {
    ASSERT_TRUE(openAlarmDatabase(tmp.host() + "sTokAlm.dat", {{.text = "Kept"}}));
    const std::string before = *readFileBytes(tmp.host() + "sTokAlm.dat");
    const ExchangeResult r = importAlarmsFromText(
        calendar(event("DTSTART:20261230T080000\r\n") + event("DTSTART:soon\r\n")));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("Nothing was imported"), std::string::npos);
    // Comparing the raw bytes catches any write to the file, even one that leaves the alarms
    // reading the same.
    EXPECT_EQ(*readFileBytes(tmp.host() + "sTokAlm.dat"), before);
    EXPECT_FALSE(importAlarmsFromFile((tmp.program() + "missing.ics").c_str()).ok);
}

}  // namespace
