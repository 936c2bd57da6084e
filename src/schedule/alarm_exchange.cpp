// The database side of calendar export and import.
#include "schedule/alarm_exchange.h"

#include <memory>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/system_clock.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"

namespace {

// Larger than any calendar of alarms a user keeps; a bigger file is not read.
constexpr int64_t kMaxCalendarBytes = 64 << 20;

std::string plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// No compaction while alarms are being added: the slots already written stay
// where they are, so a failure can take exactly those back.
struct CompactionHold {
    // A count rather than a flag, so that holds may overlap. While it is above zero, beginListSort
    // refuses to start a sort as well.
    CompactionHold() { ++compactionHold; }
    ~CompactionHold() { --compactionHold; }
    // A copy would lower the count a second time without having raised it.
    CompactionHold(const CompactionHold&) = delete;
    CompactionHold& operator=(const CompactionHold&) = delete;
};

// The order matters: write, flush, close, then replace. Until the replace succeeds, path is not
// touched, and a failure at any step after the creation removes the temporary file again.
bool writeWhole(const char* path, const std::string& bytes) {
    std::string temporary = std::string(path) + ".new";
    FileHandle file = fileCreate(temporary.c_str(), FileShare::None);
    if (file == kNoFile) return false;
    // A short write is a failure too: the count returned must equal the whole size before the
    // flush is even tried.
    const bool written =
        fileWrite(file, 0, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size()) &&
        fileFlush(file);
    // Opened without sharing, the file has to be closed before it can be moved or deleted.
    fileClose(file);
    if (written && fileReplace(temporary.c_str(), path)) return true;
    fileDelete(temporary.c_str());
    return false;
}

// Goes through calendar parts because the system's zone conversion answers in them; false when
// either step refuses.
bool localFromUtc(TimeValue utc, TimeValue* local) {
    CivilTime civil{};
    return platformUtcToLocal(utc, &civil) && civilToTime(civil, local);
}

}  // namespace

// The result is empty both when no database is open and when no alarm is in use. A caller that
// must tell the two apart checks recordFile.file first, as exportAlarmsToFile does.
std::vector<AlarmValues> readAllAlarms() {
    std::vector<AlarmValues> alarms;
    if (recordFile.file == kNoFile) return alarms;
    // Fields are numbered from 1, so entry 0 stays unused. The places are looked up once here
    // instead of again for every slot.
    FieldPlace places[kAlarmFieldCount + 1];
    for (uint32_t field = 1; field <= kAlarmFieldCount; ++field) places[field] = fieldPlace(field);
    visitSlots(0, recordFile.capacity, [&](int32_t slot, uint16_t status, const uint8_t* bytes) {
        if (status != StatusInUse) return false;
        auto number = [&](uint32_t field) { return numberAt(slot, bytes, places[field]); };
        auto text = [&](uint32_t field) {
            char buffer[kAlarmTextWidth + 1];
            return std::string(textAt(slot, bytes, places[field], buffer, sizeof buffer));
        };
        AlarmValues& a = alarms.emplace_back();
        a.time = makeTime(number(FieldTimeLow), number(FieldTimeHigh));
        a.repeatType = number(FieldRepeatType);
        a.enabled = number(FieldEnabled);
        a.repeatInterval = number(FieldRepeatInterval);
        a.repeatUnit = number(FieldRepeatUnit);
        // Bit d stands for weekDayField(d): with days 0 and 2 set, weekDays is 1 + 4 = 5. Any
        // nonzero field counts as set; writeAlarmValues stores it back as 1.
        for (uint32_t d = 0; d < 7; ++d)
            if (number(weekDayField(d))) a.weekDays = static_cast<uint8_t>(a.weekDays | 1u << d);
        a.action = number(FieldAction);
        a.flags = number(FieldFlags);
        a.repeatSound = number(FieldRepeatSound);
        a.warnOrCutoff = number(FieldWarnOrCutoff);
        a.text = text(FieldAlarmText);
        a.target = text(FieldTarget);
        a.parameters = text(FieldRunParameters);
        return false;
    });
    return alarms;
}

// Goes on to the remaining fields after a failed write and returns true only if every write
// succeeded. After false the slot may hold a mixture of old and new fields, which is why addAlarms
// deletes it.
bool writeAlarmValues(int32_t slot, const AlarmValues& a) {
    const struct {
        uint32_t field, value;
    } numbers[] = {
        {FieldRepeatType, a.repeatType},
        {FieldEnabled, a.enabled},
        {FieldTimeHigh, timeHighPart(a.time)},
        {FieldTimeLow, timeLowPart(a.time)},
        {FieldRepeatInterval, a.repeatInterval},
        {FieldRepeatUnit, a.repeatUnit},
        {FieldAction, a.action},
        {FieldFlags, a.flags},
        {FieldRepeatSound, a.repeatSound},
        {FieldWarnOrCutoff, a.warnOrCutoff},
        // A reused slot keeps nothing of the alarm it held before.
        {FieldReserved3, 0},
        {FieldReserved4, 0},
        {FieldReserved21, 0},
        {FieldReserved24, 0},
        {FieldReserved25, 0},
    };
    bool ok = true;
    // The write stands to the left of &&, so an earlier failure does not skip it.
    for (const auto& n : numbers) ok = writeNumber(slot, n.field, n.value) && ok;
    for (uint32_t d = 0; d < 7; ++d)
        ok = writeNumber(slot, weekDayField(d), (a.weekDays >> d) & 1u) && ok;
    // Each text is cut to its field's maximum length, and the cut itself is not reported as a
    // failure.
    ok = writeText(slot, FieldAlarmText, a.text.substr(0, kAlarmTextMaxLength).c_str()) && ok;
    ok = writeText(slot, FieldTarget, a.target.substr(0, kTargetMaxLength).c_str()) && ok;
    ok = writeText(slot, FieldRunParameters,
                   a.parameters.substr(0, kRunParametersMaxLength).c_str()) &&
         ok;
    return ok;
}

// Both clocks are read once here, so one export or import works with the same "now" for all its
// alarms.
CalendarContext calendarContext() {
    CalendarContext c;
    c.localNow = localNowValue();
    civilToTime(platformUtcTime(), &c.utcNow);
    c.localFromUtc = localFromUtc;
    c.toUtf8 = platformToUtf8;
    c.fromUtf8 = platformFromUtf8;
    return c;
}

ExchangeResult exportAlarmsToFile(const char* path) {
    ExchangeResult result;
    std::vector<AlarmValues> alarms;
    {
        // The hold ends with this block: the alarms are copied out under it, and the slower making
        // and writing of the text does not keep the database busy.
        const DatabaseHold hold = DatabaseHold::takeWithin3s();
        if (!hold || recordFile.file == kNoFile) {
            result.message = hold ? "No alarm database is open."
                                  : "The alarm database is busy; nothing was exported.";
            return result;
        }
        alarms = readAllAlarms();
    }
    size_t skipped = 0;
    // With 10 alarms read and 2 skipped, the count becomes 8, and the message reports the 8
    // exported and then the 2 left out.
    const std::string text = exportCalendar(alarms, calendarContext(), &skipped);
    if (!writeWhole(path, text)) {
        result.message = std::string("Could not write ") + path + ".";
        return result;
    }
    result.ok = true;
    result.count = alarms.size() - skipped;
    result.message = "Exported " + plural(result.count, "alarm") + " to " + path + ".";
    if (skipped) {
        // Appended piece by piece: GCC 12 sees a false overlap in " " + text.
        result.message += ' ';
        result.message += plural(skipped, "alarm");
        result.message += " after the year 9999 left out.";
    }
    return result;
}

// An empty list succeeds with a count of 0. The database stays held until the return, so the
// deletions after a failure happen under the same hold as the additions.
ExchangeResult addAlarms(const std::vector<AlarmValues>& alarms) {
    ExchangeResult result;
    const DatabaseHold hold = DatabaseHold::takeWithin3s();
    if (!hold || recordFile.file == kNoFile) {
        result.message = hold ? "Nothing was added: no alarm database is open."
                              : "Nothing was added: the alarm database is busy.";
        return result;
    }
    // Declared after hold and so destroyed before it: compaction is allowed again while the
    // database is still held.
    CompactionHold still;
    std::vector<int32_t> added;
    for (const AlarmValues& alarm : alarms) {
        const int32_t slot = allocateRecord();
        // Noted before it is written, so a slot whose write fails halfway is deleted along with
        // the complete ones.
        if (slot >= 0) added.push_back(slot);
        if (slot < 0 || !writeAlarmValues(slot, alarm)) {
            // If the third of five alarms fails in its write, three slots are deleted; if no slot
            // could be allocated for it, two. The message names all five either way.
            for (int32_t taken : added) deleteRecord(taken);
            result.message = "Nothing was added: the alarm database could not take " +
                             plural(alarms.size(), "alarm") + ".";
            return result;
        }
    }
    result.ok = true;
    result.count = alarms.size();
    return result;
}

// The whole text is parsed before the database is taken, so a calendar that is refused changes
// nothing in it.
ExchangeResult importAlarmsFromText(const std::string& text) {
    const CalendarImport calendar = importCalendar(text, calendarContext());
    if (!calendar.ok) return {false, 0, "Nothing was imported. " + calendar.error};
    ExchangeResult result = addAlarms(calendar.alarms);
    if (!result.ok) {
        // Relies on every failure message of addAlarms beginning with "Nothing was added". One
        // worded differently would lose its first 17 characters.
        result.message.replace(0, std::string("Nothing was added").size(), "Nothing was imported");
        return result;
    }
    result.message = "Imported " + plural(result.count, "alarm") + ".";
    // Each note gets a line of its own, which messageLines later splits apart and counts.
    for (const std::string& note : calendar.notes) result.message += "\n" + note;
    return result;
}

ExchangeResult importAlarmsFromFile(const char* path) {
    ExchangeResult result;
    FileHandle file = fileOpenExisting(path, false, FileShare::Read);
    if (file == kNoFile) {
        result.message = std::string("Nothing was imported: ") + path + " cannot be opened.";
        return result;
    }
    const int64_t size = fileSize(file);
    std::string text;
    // The limit itself is still accepted: 67,108,864 bytes are read, one more is not. A negative
    // size counts as unreadable.
    bool read = size >= 0 && size <= kMaxCalendarBytes;
    if (read) {
        text.resize(static_cast<size_t>(size));
        // Fewer bytes than the size promised is a failure, so a partly read calendar is never
        // imported.
        read = fileRead(file, 0, text.data(), text.size()) == size;
    }
    fileClose(file);
    if (!read) {
        result.message = std::string("Nothing was imported: ") + path +
                         (size > kMaxCalendarBytes ? " is too large to be a calendar of alarms."
                                                   : " cannot be read.");
        return result;
    }
    return importAlarmsFromText(text);
}

// Returns exactly four strings for any message, an empty one included.
std::vector<std::string> messageLines(const std::string& message) {
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = message.find('\n', start);
        // Without a further newline the rest of the message is the last line; a message ending in
        // a newline therefore yields an empty last line.
        lines.push_back(message.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lines.size() > 4) {
        // Six lines become the first three and "... and 3 more."; exactly four lines are kept as
        // they are.
        const size_t more = lines.size() - 3;
        lines.resize(3);
        lines.push_back("... and " + std::to_string(more) + " more.");
    }
    // Pads a shorter message with empty strings.
    lines.resize(4);
    return lines;
}
