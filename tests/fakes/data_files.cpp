/*
 * Makes alarm databases and settings files byte by byte, and fills slots of an open database
 * through the engine's write calls. alarmDatabaseBytes builds the whole file in a string;
 * makeAlarmDatabase writes that string to disk, and openAlarmDatabase then hands the path to the
 * program and opens it. alarmFieldOffset works out where a field lies, so the type table, the slot
 * contents and tests that damage bytes agree. writeAlarm and textOf need a database that is
 * already open.
 */
#include "data_files.h"

#include <algorithm>
#include <cstring>

#include "storage/data_locations.h"
#include "test_files.h"

namespace {

void putNumber(std::string& bytes, size_t offset, uint32_t value) {
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

void putText(std::string& bytes, size_t offset, const std::string& text, size_t width) {
    // Copies at most width - 1 bytes and writes no terminator: the zero after the text is the one
    // the buffer was filled with. A width larger than the field would let long text spill into the
    // next one.
    text.copy(&bytes[offset], text.size() < width - 1 ? text.size() : width - 1);
}

uint32_t slotBytes() {
    // The distance from one slot to the next: the status word and then the fields without padding.
    uint32_t size = kStatusWordBytes;
    for (uint32_t field = 1; field <= kAlarmFieldCount; ++field)
        size += fieldWidth(alarmFieldType(field));
    return size;
}

}  // namespace

AlarmSpec zeroAlarm() {
    // The defaults of AlarmSpec are those of a new alarm, so each one must be overridden here. The
    // members not named are zero or empty by default.
    return {.status = StatusInUse,
            .repeatType = 0,
            .enabled = 0,
            .repeatInterval = 0,
            .action = 0,
            .flags = 0,
            .repeatSound = 0,
            .repeatUnit = 0,
            .warnOrCutoff = 0};
}

uint32_t alarmFieldOffset(int32_t slot, uint32_t field) {
    // Field numbers start at 1, so field 1 lies right after the status word and field 3 after the
    // widths of fields 1 and 2.
    uint32_t offset = recordAreaOffsetFor(kAlarmFieldCount) + kStatusWordBytes;
    for (uint32_t f = 1; f < field; ++f) offset += fieldWidth(alarmFieldType(f));
    return offset + static_cast<uint32_t>(slot) * slotBytes();
}

void writeAlarm(int32_t slot, const AlarmSpec& a) {
    writeNumber(slot, FieldRepeatType, a.repeatType);
    writeNumber(slot, FieldEnabled, a.enabled);
    writeAlarmTime(slot, a.time);
    writeNumber(slot, FieldRepeatInterval, a.repeatInterval);
    for (uint32_t day = 0; day < 7; ++day) writeNumber(slot, weekDayField(day), a.weekDays[day]);
    writeText(slot, FieldAlarmText, a.text.c_str());
    writeText(slot, FieldTarget, a.target.c_str());
    writeText(slot, FieldRunParameters, a.parameters.c_str());
    writeNumber(slot, FieldAction, a.action);
    writeNumber(slot, FieldFlags, a.flags);
    writeNumber(slot, FieldRepeatSound, a.repeatSound);
    writeNumber(slot, FieldRepeatUnit, a.repeatUnit);
    writeNumber(slot, FieldWarnOrCutoff, a.warnOrCutoff);
}

std::string textOf(int32_t slot, uint32_t field) {
    // As large as the engine's own text buffer; the result is made before this one goes out of
    // scope.
    char text[sizeof recordFile.textSlot];
    return readText(slot, field, text, sizeof text);
}

void putWord(std::string& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xff);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

std::string alarmDatabaseBytes(const std::vector<AlarmSpec>& alarms, uint32_t capacity) {
    const uint32_t count = static_cast<uint32_t>(alarms.size());
    // The empty string is the failure sign that makeAlarmDatabase looks for.
    if (count > kMaxDatabaseCapacity) return {};
    if (capacity == 0) {
        // Rounds up: with steps of 10, 11 alarms give (11 + 9) / 10 * 10 = 20. No alarms give 0,
        // which the next line raises to one step.
        capacity = (count + kInitialCapacity - 1) / kInitialCapacity * kInitialCapacity;
        if (capacity == 0) capacity = kInitialCapacity;
    }
    if (capacity < count) capacity = count;  // never drops an alarm
    // The capacity word has 16 bits: rounding up past it would wrap.
    capacity = std::min(capacity, kMaxDatabaseCapacity);
    const uint32_t area = recordAreaOffsetFor(kAlarmFieldCount);
    // Zero from the start, so unused slots and the ends of texts need no writes of their own.
    std::string bytes(area + size_t{capacity} * slotBytes(), '\0');
    std::memcpy(bytes.data(), kRecordFileMagic, sizeof kRecordFileMagic - 1);
    putWord(bytes, kHeaderWordOffset, 1);
    putWord(bytes, kCreationWord1Offset, 1);
    putWord(bytes, kCreationWord2Offset, 2);
    putWord(bytes, kFieldCountOffset, kAlarmFieldCount);
    putWord(bytes, kCapacityOffset, static_cast<uint16_t>(capacity));
    putWord(bytes, kInitialCapacityWordOffset, kInitialCapacity);
    for (uint32_t field = 1; field <= kAlarmFieldCount; ++field) {
        putWord(bytes, typeEntryOffset(field), alarmFieldType(field));
        // The offset in a type entry is that of slot 0, counted from the start of the file and not
        // of the slot.
        putWord(bytes, typeEntryOffset(field) + kTypeEntryOffsetWord,
                static_cast<uint16_t>(alarmFieldOffset(0, field)));
    }
    for (size_t i = 0; i < alarms.size(); ++i) {
        const AlarmSpec& a = alarms[i];
        const int32_t slot = static_cast<int32_t>(i);
        auto number = [&](uint32_t field, uint32_t value) {
            putNumber(bytes, alarmFieldOffset(slot, field), value);
        };
        // The status word opens the slot; alarmFieldOffset skips it for the fields.
        putWord(bytes, area + i * slotBytes(), a.status);
        number(FieldRepeatType, a.repeatType);
        number(FieldEnabled, a.enabled);
        // The 64-bit time takes two number fields: 0x0000000100000002 is stored as high 1 and low
        // 2.
        number(FieldTimeHigh, static_cast<uint32_t>(a.time >> 32));
        number(FieldTimeLow, static_cast<uint32_t>(a.time));
        number(FieldRepeatInterval, a.repeatInterval);
        for (uint32_t day = 0; day < 7; ++day) number(weekDayField(day), a.weekDays[day]);
        putText(bytes, alarmFieldOffset(slot, FieldAlarmText), a.text, kAlarmTextWidth);
        putText(bytes, alarmFieldOffset(slot, FieldTarget), a.target, kTargetWidth);
        putText(bytes, alarmFieldOffset(slot, FieldRunParameters), a.parameters,
                kRunParametersWidth);
        number(FieldAction, a.action);
        number(FieldFlags, a.flags);
        number(FieldRepeatSound, a.repeatSound);
        number(FieldRepeatUnit, a.repeatUnit);
        number(FieldWarnOrCutoff, a.warnOrCutoff);
    }
    return bytes;
}

bool makeAlarmDatabase(const std::string& hostPath, const std::vector<AlarmSpec>& alarms,
                       uint32_t capacity) {
    const std::string bytes = alarmDatabaseBytes(alarms, capacity);
    // Checked before writing, so that too many alarms leave a file already at hostPath as it was.
    return !bytes.empty() && writeFileBytes(hostPath, bytes);
}

bool openAlarmDatabase(const std::string& hostPath, const std::vector<AlarmSpec>& alarms,
                       uint32_t capacity) {
    if (!makeAlarmDatabase(hostPath, alarms, capacity)) return false;
    const std::string path = programPath(hostPath);
    // The path needs one more byte for its terminator, so an equal size is already too long.
    if (path.size() >= sizeof dataLocations.databasePath) return false;
    // Must come before openDatabase, which takes no path.
    std::memcpy(dataLocations.databasePath, path.c_str(), path.size() + 1);
    return openDatabase();
}

std::string settingsFileBytes(const Settings& record, const char* tag) {
    // The tag ends at its terminator, which is not stored: the record follows its last character
    // directly.
    std::string bytes(tag);
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

bool makeSettingsFile(const std::string& hostPath, const Settings& record, const char* tag) {
    return writeFileBytes(hostPath, settingsFileBytes(record, tag));
}
