#pragma once
// The options sheet's description and decisions that need no window: the
// rows of each page (which control shows which setting, its entries, its tip,
// when it is stored and what follows), the auto-start command line, and the
// slot a template is edited in.
#include <cstddef>
#include <cstdint>
#include <span>

#include "resource.h"
#include "schedule/durations.h"
#include "storage/extra_settings.h"
#include "storage/settings.h"

struct ChoiceList {
    const char* const* names;
    size_t count;
};

template <size_t N>
constexpr ChoiceList choices(const char* const (&names)[N]) {
    return {names, N};
}

constexpr const char* kNeuronLevels[] = {"Easy", "Less Easy", "Medium", "Almost Hard", "Hard"};
constexpr const char* kServerNumbers[] = {"1", "2", "3", "4", "5"};
constexpr const char* kSyncProtocols[] = {"RFC-868", "RFC-2030"};
constexpr const char* kSyncLogLevels[] = {"Log All", "Log Syncs", "Log Errors", "No Log"};
constexpr const char* kLocationModes[] = {"Default Location", "Custom Location",
                                          "Copy from this file at startup",
                                          "Copy to this file at shutdown"};
constexpr const char* kDirectoryModes[] = {"Documents and Settings", "Tockwise Directory"};
constexpr const char* kTrayTipModes[] = {"Alarm Time", "Magic 10", "Countdown"};
constexpr const char* kWheelModes[] = {"Boxes", "Browsing"};
constexpr const char* kQuickShutdownModes[] = {"Just Shutdown", "Confirm", "Warn"};

// --- the pages' rows ---------------------------------------------------------

enum class OptionKind : uint8_t {
    Check,      // a box: the field is 0 or 1
    Choice,     // a drop-down list: the field is the entry's index
    DateTime,   // a date and time picker
    TimeOfDay,  // a picker of which only the hour and minute count
    Text,       // an edit box over a text field, limited to what the field holds
    Command,    // a button: only its tip is described here
};

// Where a row's value lives: a field of the settings record, by offset and
// width (the record is packed, so its members are read and written by copy,
// never through a reference), or a flag of extraSettings.
struct OptionField {
    size_t offset = 0;
    size_t width = 0;  // 0: no settings field
    bool ExtraSettings::*flag = nullptr;
};
#define TOCKWISE_SETTING(member) \
    OptionField { offsetof(Settings, member), sizeof(Settings{}.member), nullptr }
constexpr OptionField extraFlag(bool ExtraSettings::*flag) { return {0, 0, flag}; }

// When a row's value goes into the settings. Every page stores its rows as
// it is left; a value that other controls or the next command follow is
// also stored as it changes (a click or a new selection).
enum class OptionStored : uint8_t {
    WhenLeft,
    AtOnceAndWhenLeft,
    AtOnce,  // only as it changes
};

// What runs after a row's value is stored. A row stored at once also runs it
// as its page opens, so the controls that follow it start right.
enum class OptionHook : uint8_t {
    None,
    AutoStart,       // the Run value follows the box
    StatusBar,       // the main window's status bar follows the box
    ExclusionRules,  // the exclusion pickers (and the templates' buttons) follow the box
    RangeRules,      // the range pickers and Reset follow the box
};

struct OptionRow {
    int id;
    OptionKind kind;
    OptionField field;
    ChoiceList entries;  // a Choice row's list
    const char* tip;
    OptionStored stored = OptionStored::WhenLeft;
    OptionHook hook = OptionHook::None;
};

constexpr ChoiceList kPauseChoices = {kDurationNames.data(), kPauseChoiceCount};
constexpr ChoiceList kSnoozeChoices = {kDurationNames.data(), kDurationCount};
constexpr const char* kTimeServerTip = "Time Servers (Can be either IPs or domain names)";

inline constexpr OptionRow kAlarmsOptions[] = {
    {IDC_OPT_NORMAL_SET,
     OptionKind::Command,
     {},
     {},
     "Changes the initial settings for Normal Alarms"},
    {IDC_OPT_NORMAL_DELETE, OptionKind::Command, {}, {}, "Restores the initial settings"},
    {IDC_OPT_INSTANT_SET,
     OptionKind::Command,
     {},
     {},
     "Changes the initial settings for Instant Alarms"},
    {IDC_OPT_INSTANT_DELETE, OptionKind::Command, {}, {}, "Restores the initial settings"},
    {IDC_OPT_PAUSE, OptionKind::Choice, TOCKWISE_SETTING(defaultPauseIndex), kPauseChoices,
     "Selects the default time for temporally disabling alarms"},
    {IDC_OPT_SNOOZE, OptionKind::Choice, TOCKWISE_SETTING(defaultSnoozeIndex), kSnoozeChoices,
     "Selects the default snooze time"},
    {IDC_OPT_NEURON, OptionKind::Choice, TOCKWISE_SETTING(neuronLevel), choices(kNeuronLevels),
     "How good are you at maths when you first wake up?"},
    {IDC_OPT_EXCLUSION,
     OptionKind::Check,
     TOCKWISE_SETTING(exclusionEnabled),
     {},
     "Set Tockwise to not execute alarms between these times",
     OptionStored::AtOnce,
     OptionHook::ExclusionRules},
    {IDC_OPT_EXCLUSION_START,
     OptionKind::TimeOfDay,
     TOCKWISE_SETTING(exclusionStart),
     {},
     "Start of time for no alarms"},
    {IDC_OPT_EXCLUSION_END,
     OptionKind::TimeOfDay,
     TOCKWISE_SETTING(exclusionEnd),
     {},
     "End of time for no alarms"},
};

inline constexpr OptionRow kTimeSyncOptions[] = {
    {IDC_OPT_SERVER_FIRST, OptionKind::Text, TOCKWISE_SETTING(timeServers[0]), {}, kTimeServerTip},
    {IDC_OPT_SERVER_FIRST + 1,
     OptionKind::Text,
     TOCKWISE_SETTING(timeServers[1]),
     {},
     kTimeServerTip},
    {IDC_OPT_SERVER_FIRST + 2,
     OptionKind::Text,
     TOCKWISE_SETTING(timeServers[2]),
     {},
     kTimeServerTip},
    {IDC_OPT_SERVER_FIRST + 3,
     OptionKind::Text,
     TOCKWISE_SETTING(timeServers[3]),
     {},
     kTimeServerTip},
    {IDC_OPT_SERVER_LAST, OptionKind::Text, TOCKWISE_SETTING(timeServers[4]), {}, kTimeServerTip},
    {IDC_OPT_PREFERRED_SERVER, OptionKind::Choice, TOCKWISE_SETTING(preferredServer),
     choices(kServerNumbers), "Tockwise will try to sync with this server first"},
    {IDC_OPT_PROTOCOL, OptionKind::Choice, TOCKWISE_SETTING(syncProtocol), choices(kSyncProtocols),
     "What 'language' Tockwise talks to the time server with. RFC-2030 is the default and the "
     "better protocol."},
    {IDC_OPT_RANGE,
     OptionKind::Check,
     TOCKWISE_SETTING(syncRangeEnabled),
     {},
     "If enabled Tockwise will only accept time server replies in the set time range",
     OptionStored::AtOnceAndWhenLeft,
     OptionHook::RangeRules},
    {IDC_OPT_RANGE_LOW,
     OptionKind::DateTime,
     TOCKWISE_SETTING(syncRangeLow),
     {},
     "Lowest received time that Tockwise will accept as valid"},
    {IDC_OPT_RANGE_HIGH,
     OptionKind::DateTime,
     TOCKWISE_SETTING(syncRangeHigh),
     {},
     "Highest received time that Tockwise will accept as valid"},
    {IDC_OPT_RANGE_RESET,
     OptionKind::Command,
     {},
     {},
     "Reset the Date ranges to one month before now and one year after today"},
    {IDC_OPT_LOG_LEVEL, OptionKind::Choice, TOCKWISE_SETTING(syncLogLevel), choices(kSyncLogLevels),
     "Time Sync status/result logging options"},
};

inline constexpr OptionRow kFilesOptions[] = {
    {IDC_OPT_LOCATION_MODE, OptionKind::Choice, TOCKWISE_SETTING(databaseLocationMode),
     choices(kLocationModes),
     "Allows you to customise how you want Tockwise to handle its alarm file",
     OptionStored::AtOnceAndWhenLeft},
    {IDC_OPT_DATABASE_PATH,
     OptionKind::Text,
     TOCKWISE_SETTING(alarmDatabasePath),
     {},
     "Alarm datafile for special functions"},
    {IDC_OPT_CHANGE, OptionKind::Command, {}, {}, "Loads a different alarm database"},
    {IDC_OPT_NEW, OptionKind::Command, {}, {}, "Creates a new alarm database and loads it"},
    {IDC_OPT_DIRECTORY_MODE, OptionKind::Choice, TOCKWISE_SETTING(dataDirectoryMode),
     choices(kDirectoryModes), "Method used to determine where Tockwise files should be saved.",
     OptionStored::AtOnce},
    {IDC_OPT_COPY,
     OptionKind::Command,
     {},
     {},
     "Check the non-selected default directory for Tockwise files and copy them to the default "
     "directory"},
    {IDC_OPT_BACKUP,
     OptionKind::Check,
     TOCKWISE_SETTING(backupOnStartup),
     {},
     "Backups (copies) Tockwise datafiles after program startup"},
    {IDC_OPT_OPEN_DATA_DIR, OptionKind::Command, {}, {}, "Open the default directory"},
    {IDC_OPT_EXPORT,
     OptionKind::Command,
     {},
     {},
     "Writes every alarm into an iCalendar (.ics) file"},
    {IDC_OPT_IMPORT,
     OptionKind::Command,
     {},
     {},
     "Adds the events of an iCalendar (.ics) file as alarms"},
};

inline constexpr OptionRow kMiscOptions[] = {
    {IDC_OPT_TRAY_TIP, OptionKind::Choice, TOCKWISE_SETTING(trayTipMode), choices(kTrayTipModes),
     "Selects what is text shown above the tray icon"},
    {IDC_OPT_WHEEL, OptionKind::Choice, TOCKWISE_SETTING(wheelMode), choices(kWheelModes),
     "Scroll Wheel Fuction"},
    {IDC_OPT_QUICK_SHOW,
     OptionKind::Check,
     TOCKWISE_SETTING(showQuickShutdown),
     {},
     "Shows the quick shutdown options on the icon menu"},
    {IDC_OPT_QUICK_MODE, OptionKind::Choice, TOCKWISE_SETTING(quickShutdownMode),
     choices(kQuickShutdownModes),
     "Select if you want to give confirmation or a timed warning prior to the shutdown"},
    {IDC_OPT_ZERO_SECONDS,
     OptionKind::Check,
     TOCKWISE_SETTING(zeroSeconds),
     {},
     "Set Seconds to Zero when creating new alarms"},
    {IDC_OPT_SMALL_TIME,
     OptionKind::Check,
     TOCKWISE_SETTING(smallTimeMode),
     {},
     "Shows only the two higher time values on the Countdown tooltip"},
    {IDC_OPT_SAFER_SHUT,
     OptionKind::Check,
     TOCKWISE_SETTING(saferShutdown),
     {},
     "Prevents Tockwise executing missed shutdown events on startup"},
    {IDC_OPT_DOUBLE_LINE,
     OptionKind::Check,
     TOCKWISE_SETTING(doubleLineTip),
     {},
     "When relevant, show two times for the Countdown tooltip"},
    {IDC_OPT_FORCE,
     OptionKind::Check,
     TOCKWISE_SETTING(forceCloseOnShutdown),
     {},
     "Forcible closes programs with shutdown alarms"},
    {IDC_OPT_STATUS,
     OptionKind::Check,
     TOCKWISE_SETTING(showStatusBar),
     {},
     "Enables the main window status bar",
     OptionStored::WhenLeft,
     OptionHook::StatusBar},
    {IDC_OPT_AUTO_START,
     OptionKind::Check,
     TOCKWISE_SETTING(autoStart),
     {},
     "Sets Tockwise to start with Windows",
     OptionStored::WhenLeft,
     OptionHook::AutoStart},
    {IDC_OPT_CHECK_ALARMS,
     OptionKind::Check,
     TOCKWISE_SETTING(checkRefugeeAlarms),
     {},
     "Check for any refugee alarms on startup"},
    {IDC_OPT_WAKE,
     OptionKind::Check,
     extraFlag(&ExtraSettings::wakeForAlarms),
     {},
     "Wakes a sleeping computer in time for the next alarm"},
    {IDC_OPT_RESTORE_DEFAULTS,
     OptionKind::Command,
     {},
     {},
     "Reset settings to default (This does not include Alarms or Templates"},
};

// The pages in the sheet's order (its tabs: Alarms, Time Sync, Files, Misc).
enum OptionsPage { AlarmsPage, TimeSyncPage, FilesPage, MiscPage };
inline constexpr std::span<const OptionRow> kOptionsPages[] = {kAlarmsOptions, kTimeSyncOptions,
                                                               kFilesOptions, kMiscOptions};

// A row's value in settings or extraSettings (a Check or Choice field, or a
// picker's time), and storing one there; the text field of a Text row.
uint64_t optionValue(const OptionRow& row);
void setOptionValue(const OptionRow& row, uint64_t value);
char* optionText(const OptionRow& row);

// The auto-start command: the program file in programDirectory, quoted (an
// unquoted path with a space, as under "Program Files", could start another
// program named like its first part), then " /q". False, and out left alone,
// when it does not fit.
bool autoStartCommand(const char* programDirectory, char* out, size_t size);

// The slot the template of status (21 normal, 22 instant) is edited in: the
// existing one, else a new slot after growing the file by ten slots (*isNew
// then true). -1, with ErrorNoFreeSlot recorded, when no slot could be had. The
// caller holds DatabaseBusy.
int32_t templateSlotForEditing(uint16_t status, bool* isNew);
