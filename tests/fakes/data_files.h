#pragma once
// Data files as the program writes them, for native and Windows tests alike:
// an alarm database with given alarms and a settings file with given values.
// The bytes are laid out here from the file formats' named offsets, not by
// the engine, so tests of the engine get an independent picture.
//
//   makeAlarmDatabase(dir.host() + "sTokAlm.dat",
//                     {{.time = at(2026, 12, 24, 7, 30), .text = "Wake up"},
//                      {.status = StatusDeleted},
//                      {.repeatType = RepeatEvery, .repeatInterval = 2, .repeatUnit = UnitDays}});
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/alarm_record.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/time_value.h"

// One slot of the alarm database; the defaults are those of a new alarm.
struct AlarmSpec {
    uint16_t status = StatusInUse;
    uint32_t repeatType = NewAlarmDefaults::repeatType;
    uint32_t enabled = NewAlarmDefaults::enabled;
    TimeValue time = 0;
    uint32_t repeatInterval = NewAlarmDefaults::repeatInterval;
    std::array<uint32_t, 7> weekDays = {};  // Sunday first; 1 = selected
    std::string text = {};
    std::string target = {};
    std::string parameters = {};
    uint32_t action = NewAlarmDefaults::action;
    uint32_t flags = NewAlarmDefaults::flags;
    uint32_t repeatSound = NewAlarmDefaults::repeatSound;
    uint32_t repeatUnit = NewAlarmDefaults::repeatUnit;
    uint32_t warnOrCutoff = NewAlarmDefaults::warnOrCutoff;
};

// The one alarm of a database created at start-up: in use, every field 0.
AlarmSpec zeroAlarm();

// The most slots a database holds: its capacity word has 16 bits.
constexpr uint32_t kMaxDatabaseCapacity = 65535;

// The database file: the alarms in slots 0, 1, ..., the rest unused. A
// capacity of 0 means the smallest multiple of 10 that holds them (at least
// 10); a capacity below their count is raised to it; either is cut to
// kMaxDatabaseCapacity. Empty (and nothing written) for more alarms than that.
std::string alarmDatabaseBytes(const std::vector<AlarmSpec>& alarms, uint32_t capacity = 0);
// Writes it (parent directories made); false on failure.
bool makeAlarmDatabase(const std::string& hostPath, const std::vector<AlarmSpec>& alarms,
                       uint32_t capacity = 0);
// Writes it, points dataLocations.databasePath at it and opens it as the program does
// (openDatabase); false when any step fails.
bool openAlarmDatabase(const std::string& hostPath, const std::vector<AlarmSpec>& alarms,
                       uint32_t capacity = 0);

// Writes every field of a into a slot of the open database; the slot's
// status is left as it is (a newly allocated slot is in use).
void writeAlarm(int32_t slot, const AlarmSpec& a);

// A text field of the open database as a string (readText), for comparisons.
std::string textOf(int32_t slot, uint32_t field);

// Where a field of a slot lies in such a file (for tests that damage bytes).
uint32_t alarmFieldOffset(int32_t slot, uint32_t field);
// A little-endian word into a byte string.
void putWord(std::string& bytes, size_t offset, uint16_t value);

// The settings file: the tag, then the 2000-byte record.
std::string settingsFileBytes(const Settings& record, const char* tag = kSettingsTag);
bool makeSettingsFile(const std::string& hostPath, const Settings& record,
                      const char* tag = kSettingsTag);
// Copies text into a fixed-width field of a record, always terminated.
template <size_t N>
void setField(char (&field)[N], const std::string& text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    field[n] = 0;
}
