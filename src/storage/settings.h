#pragma once
// The 2000-byte settings record, stored behind the tag "TOCK1270" in
// "dTokAlm.dat". The struct is the file format: offsets are checked below.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "util/text.h"

#pragma pack(push, 1)
struct Settings {
    char alarmDatabasePath[kPathSize];  // 0
    uint32_t trayTipMode;               // 600
    uint32_t defaultPauseIndex;         // 604
    uint32_t defaultSnoozeIndex;        // 608
    uint32_t forceCloseOnShutdown;      // 612
    uint32_t alarmsEnabled;             // 616
    uint32_t autoStart;                 // 620
    uint32_t showQuickShutdown;         // 624
    uint32_t backupOnStartup;           // 628
    uint32_t smallTimeMode;             // 632
    uint32_t doubleLineTip;             // 636
    uint64_t lastScanTime;              // 640
    char timeServers[5][32];            // 648
    uint32_t preferredServer;           // 808
    uint8_t mainWindowPlacement[44];    // 812, a WINDOWPLACEMENT
    uint32_t columnWidthsView0[8];      // 856
    uint32_t columnWidthsView12[8];     // 888
    uint32_t wheelMode;                 // 920
    uint32_t currentView;               // 924
    uint32_t syncProtocol;              // 928
    uint32_t quickShutdownMode;         // 932
    uint32_t zeroSeconds;               // 936
    uint32_t columnWidthsView4[8];      // 940
    uint32_t sidePanelMode;             // 972
    uint64_t birthDate;                 // 976
    uint32_t saferShutdown;             // 984
    uint32_t showStatusBar;             // 988
    uint32_t wallpaperSeed;             // 992
    uint32_t transparencyLevel;         // 996
    uint32_t transparencyOn;            // 1000
    uint32_t alwaysOnTop;               // 1004
    uint32_t databaseLocationMode;      // 1008
    uint32_t neuronLevel;               // 1012
    uint32_t syncLogLevel;              // 1016
    uint32_t dataDirectoryMode;         // 1020
    uint32_t exclusionEnabled;          // 1024
    uint64_t exclusionEnd;              // 1028
    uint64_t exclusionStart;            // 1036
    uint64_t syncRangeHigh;             // 1044
    uint64_t syncRangeLow;              // 1052
    uint32_t syncRangeEnabled;          // 1060
    uint32_t checkRefugeeAlarms;        // 1064
    uint8_t reserved[932];              // 1068
};
#pragma pack(pop)
static_assert(sizeof(Settings) == 2000);
static_assert(offsetof(Settings, lastScanTime) == 640);
static_assert(offsetof(Settings, mainWindowPlacement) == 812);
static_assert(offsetof(Settings, columnWidthsView4) == 940);
static_assert(offsetof(Settings, birthDate) == 976);
static_assert(offsetof(Settings, exclusionEnd) == 1028);
static_assert(offsetof(Settings, checkRefugeeAlarms) == 1064);

extern Settings settings;
// settings belongs to the UI thread. The fields worker threads read (the
// time servers and the rest of the time-sync page, defaultSnoozeIndex,
// neuronLevel, forceCloseOnShutdown) and wallpaperSeed, which the random
// draw writes from any thread, are read there as one copy under this lock,
// and every writer of them takes it too, as do the whole-record load, save
// and defaults. Recursive: the defaults call each other.
extern std::recursive_mutex settingsLock;

// `databaseLocationMode`: where the alarm database lives.
enum DatabaseLocationMode : uint32_t {
    LocationDefault = 0,            // "sTokAlm.dat" in the data directory
    LocationCustom = 1,             // alarmDatabasePath is the database
    LocationCopyFromAtStartup = 2,  // alarmDatabasePath is copied over the default at start-up
    LocationCopyToAtShutdown = 3,   // the default is copied over alarmDatabasePath at exit
};
// `currentView`: what the main window shows.
enum MainView : uint32_t {
    ViewNextAlarms = 0,
    ViewAll = 1,
    ViewDeleted = 2,
    ViewLarge = 3,
    ViewPreview = 4,
    ViewClock = 5,
};
// `trayTipMode`: the tray icon's tip (and the Large view's text).
enum TrayTipMode : uint32_t {
    TipAlarmTime = 0,  // "Alarm Time"
    TipMagic10 = 1,    // "Magic 10"
    TipCountdown = 2,  // "Countdown"
};
// `wheelMode`: what the scroll wheel does in the alarm editor.
enum WheelMode : uint32_t {
    WheelBoxes = 0,     // "Boxes": steps the focused box
    WheelBrowsing = 1,  // "Browsing": moves to the next or previous alarm
};
// `syncProtocol`
enum SyncProtocol : uint32_t {
    ProtocolTime = 0,  // "RFC-868"
    ProtocolSntp = 1,  // "RFC-2030"
};
// `syncLogLevel`: which time sync outcomes go into the log.
enum SyncLogLevel : uint32_t {
    LogAll = 0,
    LogSyncs = 1,
    LogErrors = 2,
    LogNothing = 3,
};
// `dataDirectoryMode`: where "Copy" moves the data files.
enum DataDirectoryMode : uint32_t {
    DataInUserFolder = 0,        // "Documents and Settings"
    DataInProgramDirectory = 1,  // "Tockwise Directory"
};

// The tag in front of the record: product and format version.
inline constexpr char kSettingsTag[] = "TOCK1270";

enum SettingsLoadState {
    SettingsLoadEnd = 0,   // the program must end (refused file or question)
    SettingsDefaults = 2,  // no usable file, defaults in force
    SettingsLoaded = 5,
    SettingsFromBackup = 6,
    SettingsUpgraded = 7,
};

// A file shorter than the whole record, or with an unknown tag, is unusable:
// the backup, then the defaults, take its place, and the unusable file is
// kept aside as "<name> Unreadable" (the user is told) instead of being
// overwritten by the next save.
int loadSettings(const char* directory);
// atExit: the final save, which also makes the "Copy to this file at
// shutdown" copy. The scan time to keep is the caller's choice, made before
// (keepResumePointForNextStart, schedule/resume_point.h).
// False when the file (or, at exit, the copy of the database) could not be
// written; the old file then stays as it was.
bool saveSettings(bool atExit);
// saveSettings, telling the user when it failed: for the saves the user
// expects (the options sheet closing, the end of the program).
void saveSettingsOrSay(bool atExit);
void applyDefaults();
void restoreColumnWidths(int view);
void applyVersion127Defaults();
void resetSyncRange();
