#pragma once
// One alarm: an in-use slot of the alarm database. Field numbers, value codes
// and the names the editor, the lists and the dialogs show for them. The field
// numbers and codes are shared by every database file ever written.
#include <cstddef>
#include <cstdint>

#include "storage/held_slot.h"
#include "util/time_value.h"

// Field numbers for readField / writeField.
enum AlarmField : uint32_t {
    FieldRepeatType = 1,
    FieldEnabled = 2,
    FieldReserved3 = 3,
    FieldReserved4 = 4,
    FieldTimeHigh = 5,
    FieldTimeLow = 6,
    FieldRepeatInterval = 7,
    FieldWeekDays = 8,  // 8 + day of week, 0 = Sunday ... 6 = Saturday
    FieldAlarmText = 15,
    FieldTarget = 16,
    FieldRunParameters = 17,
    FieldAction = 18,
    FieldFlags = 19,
    FieldRepeatSound = 20,
    FieldReserved21 = 21,
    FieldRepeatUnit = 22,
    FieldWarnOrCutoff = 23,
    FieldReserved24 = 24,
    FieldReserved25 = 25,
};
constexpr uint32_t kAlarmFieldCount = 25;
constexpr uint32_t weekDayField(uint32_t dayOfWeek) { return FieldWeekDays + dayOfWeek % 7; }

// Record engine type codes used by the schema.
constexpr uint16_t kTypeNumber = 2;    // 4-byte number
constexpr uint16_t kTypeText64 = 12;   // 64-byte text
constexpr uint16_t kTypeText300 = 13;  // 300-byte text
// The type code of an alarm field; 0 for a number outside 1-25.
constexpr uint16_t alarmFieldType(uint32_t field) {
    if (field == FieldAlarmText || field == FieldTarget) return kTypeText300;
    if (field == FieldRunParameters) return kTypeText64;
    return field >= 1 && field <= kAlarmFieldCount ? kTypeNumber : 0;
}
constexpr size_t kAlarmTextWidth = 300;
constexpr size_t kTargetWidth = 300;
constexpr size_t kRunParametersWidth = 64;
// What the editor stores at most (characters, without the terminator).
constexpr size_t kAlarmTextMaxLength = 298;
constexpr size_t kTargetMaxLength = 298;
constexpr size_t kRunParametersMaxLength = 63;

// `repeatType`
enum RepeatType : uint32_t {
    RepeatJustOnce = 0,
    RepeatDeleteAfter = 1,
    RepeatEvery = 2,
    RepeatSetOnBoot = 3,
    RepeatSelectedDays = 4,
};
constexpr uint32_t kRepeatTypeCount = 5;

// `repeatUnit`
enum RepeatUnit : uint32_t {
    UnitSeconds = 0,
    UnitMinutes = 1,
    UnitHours = 2,
    UnitDays = 3,
    UnitWeeks = 4,
    UnitMonths = 5,
    UnitYears = 6,
};
constexpr uint32_t kRepeatUnitCount = 7;

// `action`
enum AlarmAction : uint32_t {
    ActionPlayWaveFile = 0,
    ActionRandomWave = 1,
    ActionWaveOnly = 2,
    ActionRunFile = 3,
    ActionRandomFile = 4,
    ActionDefaultSound = 5,
    ActionWindowOnly = 6,
    ActionWallpaper = 7,
    ActionPlayMedia = 8,
    ActionMediaWindow = 9,
    ActionSyncTime = 10,
    ActionShutdown = 11,
    ActionReboot = 12,
    ActionLogOff = 13,
    ActionPowerOff = 14,
    ActionRemoteShutdown = 15,
    ActionRemoteRestart = 16,
    ActionRandomMedia = 17,
};
constexpr uint32_t kActionCount = 18;

// `flags` bits.
struct AlarmFlags {
    enum : uint32_t {
        Casual = 1,  // not replayed when missed
        Subtle = 2,  // not in the tray tip
        Neuron = 4,  // the maths test before it can be dismissed
        Log = 8,     // written to the event log
    };
};

// What the editor's file field holds for an action.
enum TargetKind : uint8_t { TargetHidden, TargetFile, TargetFolder, TargetName };
// How `warnOrCutoff` is read for an action.
enum TimingKind : uint8_t {
    TimingNone,    // ignored; the editor hides it
    TimingCutOff,  // minutes after which an ignored alarm cancels itself
    TimingWarn,    // seconds of warning before the action runs
};

// How a due alarm of an action runs: through the notification dialog, or
// directly, or through the dialog only when its warning or cut-off is used.
enum DialogRoute : uint8_t { DialogAlways, DialogNever, DialogWhenTimed };

// Everything else the program decides by the action, as traits.
enum ActionTrait : uint16_t {
    RingsAtOpening = 1,    // the notification sounds the action as it opens
    OkRuns = 2,            // the notification's OK runs the action
    CountdownRuns = 4,     // the end of its countdown (warning, cut-off) runs it
    RepeatSoundBox = 8,    // the editor offers "Repeat Sound"
    TakesParameters = 16,  // the editor's parameters field
    ShutdownKind = 32,     // not replayed when missed with "Safer Shut" on
    ListShowsTarget = 64,  // the lists' file column shows the target
};

// One row per action: each decision reads its column here, so a new action
// is one new row.
struct ActionInfo {
    const char* name;       // the editor's list
    const char* shortName;  // the alarm lists
    TargetKind target;
    TimingKind timing;
    DialogRoute dialog;
    uint16_t traits;          // ActionTrait bits
    const char* randomMask;   // a random action's pattern inside its folder; null otherwise
    const char* fileFilter;   // the editor's file chooser
    const char* warningWord;  // the warning's "<word> in progress..."
    constexpr bool has(ActionTrait trait) const { return (traits & trait) != 0; }
};

inline constexpr char kWaveFileFilter[] = "Wave Files\0*.wav\0All Files\0*.*\0";
inline constexpr char kProgramFileFilter[] = "Exe Files\0*.exe\0All Files\0*.*\0";

// In code order, which is the editor's list order.
inline constexpr ActionInfo kActions[kActionCount] = {
    {"Play Wave File", "Wave", TargetFile, TimingCutOff, DialogAlways,
     RingsAtOpening | RepeatSoundBox | ListShowsTarget, nullptr, kWaveFileFilter, "Shutdown"},
    {"Random Wave", "RWve", TargetFolder, TimingCutOff, DialogAlways,
     RingsAtOpening | RepeatSoundBox | ListShowsTarget, "/*.wav", kWaveFileFilter, "Shutdown"},
    {"Wave Only", "WavO", TargetFile, TimingNone, DialogNever, RingsAtOpening | ListShowsTarget,
     nullptr, kWaveFileFilter, "Shutdown"},
    {"Run File", "File", TargetFile, TimingWarn, DialogWhenTimed,
     OkRuns | CountdownRuns | TakesParameters | ListShowsTarget, nullptr, kProgramFileFilter,
     "Run File"},
    {"Random File", "RFle", TargetFolder, TimingWarn, DialogWhenTimed,
     OkRuns | CountdownRuns | ListShowsTarget, "/*.*", kProgramFileFilter, "Run File"},
    {"Default Sound", "Beep", TargetHidden, TimingCutOff, DialogAlways,
     RingsAtOpening | OkRuns | CountdownRuns | RepeatSoundBox, nullptr, kProgramFileFilter,
     "Shutdown"},
    {"Window Only", "Wind", TargetHidden, TimingCutOff, DialogAlways, CountdownRuns, nullptr,
     kProgramFileFilter, "Shutdown"},
    {"Wallpaper", "Wall", TargetFolder, TimingNone, DialogNever, OkRuns | CountdownRuns, nullptr,
     kProgramFileFilter, "Shutdown"},
    {"Play Media", "MedP", TargetFile, TimingNone, DialogNever,
     OkRuns | CountdownRuns | ListShowsTarget, nullptr, kProgramFileFilter, "Shutdown"},
    {"Media Window", "MedW", TargetFile, TimingCutOff, DialogAlways,
     RingsAtOpening | CountdownRuns | RepeatSoundBox | ListShowsTarget, nullptr, kProgramFileFilter,
     "Shutdown"},
    {"Sync Time", "Sync", TargetHidden, TimingWarn, DialogWhenTimed, OkRuns | CountdownRuns,
     nullptr, kProgramFileFilter, "Sync Time"},
    {"Shutdown", "Shut", TargetHidden, TimingWarn, DialogWhenTimed,
     OkRuns | CountdownRuns | ShutdownKind, nullptr, kProgramFileFilter, "Shutdown"},
    {"Reboot", "Boot", TargetHidden, TimingWarn, DialogWhenTimed,
     OkRuns | CountdownRuns | ShutdownKind, nullptr, kProgramFileFilter, "Reboot"},
    {"Log Off", "LogO", TargetHidden, TimingWarn, DialogWhenTimed,
     OkRuns | CountdownRuns | ShutdownKind, nullptr, kProgramFileFilter, "Shutdown"},
    {"Power Off", "POff", TargetHidden, TimingWarn, DialogWhenTimed,
     OkRuns | CountdownRuns | ShutdownKind, nullptr, kProgramFileFilter, "Shutdown"},
    {"Remote Shutdown", "RemS", TargetName, TimingWarn, DialogWhenTimed,
     OkRuns | CountdownRuns | ShutdownKind, nullptr, kProgramFileFilter, "Shutdown"},
    {"Remote Restart", "RemR", TargetName, TimingWarn, DialogWhenTimed,
     OkRuns | CountdownRuns | ShutdownKind, nullptr, kProgramFileFilter, "Shutdown"},
    {"Random Media", "MedR", TargetFolder, TimingNone, DialogNever, OkRuns | CountdownRuns, "/*.*",
     kProgramFileFilter, "Shutdown"},
};
// What an unknown code (a damaged or newer file) reads as: run only when
// timed, never replayed with "Safer Shut" (it might shut the machine down).
inline constexpr ActionInfo kUnknownAction = {"",
                                              "",
                                              TargetHidden,
                                              TimingNone,
                                              DialogWhenTimed,
                                              OkRuns | CountdownRuns | ShutdownKind,
                                              nullptr,
                                              kProgramFileFilter,
                                              "Shutdown"};

constexpr const ActionInfo& actionInfo(uint32_t action) {
    return action < kActionCount ? kActions[action] : kUnknownAction;
}
constexpr const char* actionName(uint32_t action) { return actionInfo(action).name; }
constexpr const char* actionShortName(uint32_t action) { return actionInfo(action).shortName; }
// The label beside the file field: "File", "Folder", "Name", or "" when hidden.
constexpr const char* targetLabel(TargetKind kind) {
    return kind == TargetFile     ? "File"
           : kind == TargetFolder ? "Folder"
           : kind == TargetName   ? "Name"
                                  : "";
}
// The caption of the timing group: "CutOff", "Warn", or "" when hidden.
constexpr const char* timingLabel(TimingKind kind) {
    return kind == TimingCutOff ? "CutOff" : kind == TimingWarn ? "Warn" : "";
}

struct RepeatInfo {
    const char* name;       // the editor's list
    const char* shortName;  // the alarm lists
};
inline constexpr RepeatInfo kRepeatTypes[kRepeatTypeCount] = {
    {"Just Once", "Once"},   {"Delete After", "Delete"}, {"Repeat Every", "Repeat"},
    {"Set on Boot", "Boot"}, {"Selected Days", "Days"},
};
constexpr const char* repeatName(uint32_t type) {
    return type < kRepeatTypeCount ? kRepeatTypes[type].name : "";
}
constexpr const char* repeatShortName(uint32_t type) {
    return type < kRepeatTypeCount ? kRepeatTypes[type].shortName : "";
}

inline constexpr const char* kRepeatUnitNames[kRepeatUnitCount] = {
    "Seconds", "Minutes", "Hours", "Days", "Weeks", "Months", "Years",
};
constexpr const char* unitName(uint32_t unit) {
    return unit < kRepeatUnitCount ? kRepeatUnitNames[unit] : "";
}

struct FlagInfo {
    uint32_t bit;
    const char* name;         // the editor's check box
    const char* explanation;  // its tooltip
};
inline constexpr FlagInfo kAlarmFlags[4] = {
    {AlarmFlags::Casual, "Casual", "A casual alarm will not be executed later if missed"},
    {AlarmFlags::Subtle, "Subtle", "A subtle alarm will not show up in the tray ToolTip"},
    {AlarmFlags::Neuron, "Neuron", "Makes sure that you are awake by giving you a mini-maths test"},
    {AlarmFlags::Log, "Log", "Log the execution of this alarm"},
};
// The explanation of one flag bit; "" for anything that is not exactly one known bit.
constexpr const char* flagExplanation(uint32_t bit) {
    for (const FlagInfo& f : kAlarmFlags)
        if (f.bit == bit) return f.explanation;
    return "";
}

// How the alarm editor is opened on editorTarget.slot, and what it reports back.
enum EditorMode {
    EditExisting = 0,
    NewBlank = 1,
    NewFromTemplate = 2,
    InstantBlank = 4,
    InstantFromTemplate = 5,
    CancelledNew = 99,  // Cancel on a new slot: the opener deletes it
};
// The alarm the editor is opened on, and how: one instance (editorTarget)
// owned by this module. UI thread.
struct EditorTarget {
    EditorMode mode = EditExisting;
    // The slot the alarm editor shows; its opener sets it first (the
    // notification dialog's "Edit Alarm" too). Held: it follows its alarm
    // through moves, and is -1 once that alarm is deleted.
    HeldSlot slot{-1};
};
extern EditorTarget editorTarget;

// The values a new alarm starts with when no template is copied.
struct NewAlarmDefaults {
    static constexpr uint32_t repeatType = RepeatJustOnce;
    static constexpr uint32_t enabled = 1;
    static constexpr uint32_t repeatInterval = 10;
    static constexpr uint32_t repeatUnit = UnitSeconds;
    static constexpr uint32_t action = ActionPlayWaveFile;
    static constexpr uint32_t flags = 0;
    static constexpr uint32_t repeatSound = 1;
    static constexpr uint32_t warnOrCutoff = 0;
};

// The time a new alarm starts at: time itself, or its minute (seconds and
// fractions 0) when the setting zeroSeconds is on.
TimeValue newAlarmTime(TimeValue time);

// Writes the alarm time, timeLow first. The caller holds DatabaseBusy.
void writeAlarmTime(int32_t slot, TimeValue time);
TimeValue readAlarmTime(int32_t slot);

// Writes the new-alarm defaults with the given time into every field of the
// slot (reserved fields 0). The caller holds DatabaseBusy.
void writeNewAlarmDefaults(int32_t slot, TimeValue time);

// Creates the alarm database at dataLocations.databasePath: 25 fields and one
// all-zero alarm in slot 0, then holds it open as openDatabase does (writable,
// others may read). False when the file cannot be created or reopened.
bool createAlarmSchema();

// A new alarm slot for the editor, copied from the Normal template when there
// is one (timed now), else holding the new-alarm defaults; sets editorTarget.mode to
// NewFromTemplate or NewBlank. -1 (error code 0 recorded, editorTarget.mode
// unchanged) when no slot can be allocated.
int32_t addAlarm();
// The same from the Instant template, due at `due`: InstantFromTemplate or
// InstantBlank.
int32_t addInstantAlarm(TimeValue due);
// A new slot holding a copy of the alarm in source (NewFromTemplate), found
// wherever the allocation moved it.
int32_t copyAlarm(int32_t source);
