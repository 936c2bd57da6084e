// The settings file "dTokAlm.dat": the tag "TOCK1270" followed by the
// Settings record exactly as it lies in memory.
#include "storage/settings.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/file.h"
#include "storage/data_locations.h"
#include "storage/record_journal.h"
#include "util/text.h"
#include "util/time_value.h"
#include "util/user_interface.h"

Settings settings;
std::recursive_mutex settingsLock;

namespace {

// The new file is written beside the old one and renamed over it.
constexpr char kSaveTempSuffix[] = ".new";
constexpr size_t kTagSize = 8;
constexpr size_t kNameSize = kPathSize + 32;  // room for a file name and suffixes

constexpr const char* kDefaultTimeServers[5] = {
    "pool.ntp.org", "time.nist.gov", "time.google.com", "time.cloudflare.com", "ntp.ubuntu.com",
};
static_assert(sizeof settings.timeServers[0] == 32);

constexpr uint32_t kColumnWidthsView0[8] = {0, 45, 75, 75, 190, 50, 0, 50};
constexpr uint32_t kColumnWidthsView12[8] = {50, 45, 75, 75, 90, 50, 50, 50};
constexpr uint32_t kColumnWidthsView4[8] = {0, 0, 75, 75, 85, 0, 0, 0};

constexpr TimeValue kSyncRangeBefore = 6119ULL << 32;
constexpr TimeValue kSyncRangeAfter = 73426ULL << 32;

constexpr size_t kReservedOffset = offsetof(Settings, reserved);
constexpr size_t kSettingsFileBytes = kTagSize + sizeof(Settings);

// Fills a fixed text field completely: the text, cut so the terminator fits,
// then zeros, so that a saved file holds no stale bytes behind it.
template <size_t N>
void setField(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    copyText(text, field);
}

// A file written by anyone may leave texts unterminated; the rest of the
// program relies on every fixed text field ending inside its width.
void terminateTexts() {
    settings.alarmDatabasePath[sizeof settings.alarmDatabasePath - 1] = 0;
    for (auto& server : settings.timeServers) server[sizeof server - 1] = 0;
}

// Old format: the database path may name a file in the program directory,
// which now moves into the data directory.
void upgradeFromOlderFormat() {
    applyVersion127Defaults();
    char configuredDirectory[kPathSize];
    copyText(settings.alarmDatabasePath, configuredDirectory);
    directoryOf(configuredDirectory);
    char program[kPathSize];
    copyText(dataLocations.programDirectory, program);
    lowerCase(configuredDirectory);
    lowerCase(program);
    if (std::strcmp(configuredDirectory, program) == 0) {
        settings.databaseLocationMode = LocationDefault;
        // Without room for the new name the old path stays, and that file
        // (perhaps one named on the command line) must not be overwritten.
        // A database already in the data directory holds alarms too: it is
        // kept and used, never overwritten by the old one.
        if (joinText(dataLocations.databasePath, sizeof dataLocations.databasePath,
                     dataLocations.dataDirectory, kDatabaseFileName) &&
            !fileExists(dataLocations.databasePath)) {
            discardJournalOf(dataLocations.databasePath);
            fileCopy(settings.alarmDatabasePath, dataLocations.databasePath, false);
        }
    } else {
        settings.databaseLocationMode = LocationCustom;
    }
}

}  // namespace

int loadSettings(const char* directory) {
    char name[kNameSize] = {};
    joinText(name, sizeof name, directory, kSettingsFileName);
    char mainName[kNameSize];
    copyText(name, mainName);
    bool mainUnusable = false;  // present but not loadable
    int counter = 0;
    FileHandle file = kNoFile;
    // The backup is tried once, only when the main file is missing or unusable.
    do {
        file = fileOpenExisting(name, false, FileShare::Read);
        if (file != kNoFile) {
            char head[kTagSize] = {};
            int64_t got = fileRead(file, 0, head, 6);
            if (got >= 4 && std::memcmp(head, "TOCK", 4) == 0) {
                if (got < 6 || std::memcmp(head + 4, "12", 2) != 0) {
                    fileClose(file);
                    uiAsk(BoxMessage, "Datafile is Pre v1.2", nullptr,
                          "Install v1.21 first or delete files", nullptr);
                    return SettingsLoadEnd;
                }
                // A file too short for the whole record is not a settings
                // file: loading half of one would turn alarms, column widths
                // and time servers off.
                if (fileSize(file) >= static_cast<int64_t>(kSettingsFileBytes) &&
                    fileRead(file, 6, head + 6, 2) == 2) {
                    if (std::memcmp(head + 6, "70", 2) == 0) counter += 4;
                    if (std::memcmp(head + 6, "60", 2) == 0) counter = 6;
                }
            }
        }
        if (counter == 0) {
            mainUnusable = file != kNoFile;
            fileClose(file);
            file = kNoFile;
            joinText(name, sizeof name, directory, kSettingsFileName, kBackupSuffix);
        }
        ++counter;
    } while (counter <= 1);

    char kept[kNameSize] = {};
    if (counter == SettingsDefaults) {
        if (file != kNoFile) {
            // A backup exists but is no better than the main file.
            fileClose(file);
            int answer = uiAsk(BoxConfirm, "DataFile is corrupted, but Alarms should be OK.",
                               nullptr, "Reset configuration settings?", nullptr);
            if (answer != BoxFirstButton) return SettingsLoadEnd;
            char backupKept[kNameSize];
            keepUnreadable(name, backupKept, sizeof backupKept);
        }
        // The unusable file is kept, not overwritten by the next save.
        if (mainUnusable && keepUnreadable(mainName, kept, sizeof kept)) {
            KeptLine line(kept);
            uiAsk(BoxMessage, "DataFile is corrupted, but Alarms should be OK.", line.text,
                  "Settings are back to their defaults.", nullptr);
        }
        applyDefaults();
        return SettingsDefaults;
    }

    unsigned char record[sizeof(Settings)];
    int64_t got = fileRead(file, kTagSize, record, sizeof record);
    fileClose(file);
    {
        std::lock_guard<std::recursive_mutex> hold(settingsLock);
        if (got > 0) std::memcpy(&settings, record, static_cast<size_t>(got));
        std::memset(settings.reserved, 0, sizeof settings.reserved);
        terminateTexts();
    }

    if (mainUnusable) keepUnreadable(mainName, kept, sizeof kept);
    if (counter == SettingsUpgraded) upgradeFromOlderFormat();
    if (counter == SettingsFromBackup || (counter == SettingsUpgraded && mainUnusable)) {
        KeptLine line(kept);
        uiAsk(BoxMessage, "DataFile is corrupted, but Alarms should be OK.",
              kept[0] ? line.text : nullptr, "Backup found and restored.", nullptr);
    }
    return counter;
}

bool saveSettings(bool atExit) {
    bool copied = true;
    if (atExit) {
        if (settings.databaseLocationMode == LocationCopyToAtShutdown)
            copied = fileCopy(dataLocations.databasePath, settings.alarmDatabasePath, true);
    }

    unsigned char image[kTagSize + sizeof(Settings)];
    std::memcpy(image, kSettingsTag, kTagSize);
    {
        std::lock_guard<std::recursive_mutex> hold(settingsLock);
        std::memcpy(image + kTagSize, &settings, sizeof(Settings));
    }
    std::memset(image + kTagSize + kReservedOffset, 0, sizeof settings.reserved);

    // A crash or a full disk in the middle of a save must leave either the old
    // or the new file, never a cut one: write a new file, then rename it over.
    char name[kNameSize] = {};
    char temp[kNameSize] = {};
    joinText(name, sizeof name, dataLocations.dataDirectory, kSettingsFileName);
    joinText(temp, sizeof temp, dataLocations.dataDirectory, kSettingsFileName, kSaveTempSuffix);
    FileHandle file = fileCreate(temp, FileShare::None);
    if (file == kNoFile) return false;
    bool written = fileWrite(file, 0, image, sizeof image) == static_cast<int64_t>(sizeof image);
    written = fileFlush(file) && written;
    fileClose(file);
    if (!written || !fileReplace(temp, name)) {
        fileDelete(temp);
        return false;
    }
    return copied;
}

void saveSettingsOrSay(bool atExit) {
    if (saveSettings(atExit)) return;
    char name[kNameSize] = {};
    joinText(name, sizeof name, dataLocations.dataDirectory, kSettingsFileName);
    uiAsk(BoxMessage, "The settings could not be saved in:", name,
          "The disk may be full or the folder read-only.", nullptr);
}

void applyDefaults() {
    std::lock_guard<std::recursive_mutex> hold(settingsLock);
    settings.alarmsEnabled = 1;
    settings.backupOnStartup = 1;
    settings.showQuickShutdown = 1;
    settings.smallTimeMode = 1;
    settings.doubleLineTip = 1;
    settings.saferShutdown = 1;
    settings.showStatusBar = 1;
    settings.forceCloseOnShutdown = 0;
    settings.autoStart = 0;
    settings.zeroSeconds = 1;
    settings.wheelMode = WheelBoxes;
    settings.currentView = ViewNextAlarms;
    settings.preferredServer = 0;
    settings.sidePanelMode = 0;
    settings.birthDate = makeTime(0, 26500000);
    settings.trayTipMode = TipCountdown;
    settings.defaultPauseIndex = 3;
    settings.defaultSnoozeIndex = 2;
    settings.quickShutdownMode = 2;
    settings.syncProtocol = ProtocolSntp;
    std::memset(settings.alarmDatabasePath, 0, sizeof settings.alarmDatabasePath);
    joinText(settings.alarmDatabasePath, sizeof settings.alarmDatabasePath,
             dataLocations.dataDirectory, kDatabaseFileName);
    // The open database is not reopened here; only the name changes.
    copyText(settings.alarmDatabasePath, dataLocations.databasePath);
    for (int i = 0; i < 5; ++i) setField(settings.timeServers[i], kDefaultTimeServers[i]);
    settings.lastScanTime = localNowValue();
    restoreColumnWidths(ViewNextAlarms);
    restoreColumnWidths(ViewAll);
    restoreColumnWidths(ViewPreview);
    applyVersion127Defaults();
}

void restoreColumnWidths(int view) {
    if (view == ViewNextAlarms)
        std::memcpy(settings.columnWidthsView0, kColumnWidthsView0, sizeof kColumnWidthsView0);
    if (view == ViewAll || view == ViewDeleted)
        std::memcpy(settings.columnWidthsView12, kColumnWidthsView12, sizeof kColumnWidthsView12);
    if (view == ViewPreview)
        std::memcpy(settings.columnWidthsView4, kColumnWidthsView4, sizeof kColumnWidthsView4);
}

void applyVersion127Defaults() {
    std::lock_guard<std::recursive_mutex> hold(settingsLock);
    settings.wallpaperSeed = platformTickCount();
    settings.transparencyLevel = 125;
    settings.transparencyOn = 0;
    settings.alwaysOnTop = 0;
    settings.exclusionEnabled = 0;
    settings.databaseLocationMode = LocationDefault;
    settings.neuronLevel = 0;
    settings.syncLogLevel = LogAll;
    settings.dataDirectoryMode = DataInUserFolder;
    settings.exclusionEnd = 0;
    settings.exclusionStart = 0;
    settings.syncRangeEnabled = 1;
    settings.checkRefugeeAlarms = 1;
    resetSyncRange();
}

void resetSyncRange() {
    std::lock_guard<std::recursive_mutex> hold(settingsLock);
    TimeValue now = localNowValue();
    settings.syncRangeLow = now - kSyncRangeBefore;
    settings.syncRangeHigh = now + kSyncRangeAfter;
}
