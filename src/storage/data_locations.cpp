// Where the data files live; opening, repairing and creating the alarm
// database; the " Bak" copies and the database switches of the options sheet.
#include "storage/data_locations.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/paths.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/text.h"
#include "util/user_interface.h"

namespace {

constexpr char kUnreadableSuffix[] = " Unreadable";
constexpr int kMaxUnreadableCopies = 999;

// A "DATA" file is only taken as the alarm database when its header describes
// exactly the alarm record and a record area the file really holds: any other
// layout would have alarm fields written at offsets that mean something else
// in that file.
bool plausibleAlarmDatabase() {
    uint16_t types[kAlarmFieldCount];
    for (uint32_t field = 1; field <= kAlarmFieldCount; ++field)
        types[field - 1] = alarmFieldType(field);
    if (!layoutIsPlausible(kAlarmFieldCount, types)) return false;
    int64_t size = fileSize(recordFile.file);
    uint64_t areaEnd = uint64_t{recordFile.recordAreaOffset} +
                       uint64_t{recordFile.capacity} * uint64_t{recordFile.recordSize};
    return size >= 0 && static_cast<uint64_t>(size) >= areaEnd;
}

// Copies from over the database at to (fileCopy's rules). The journal beside
// a database belongs to the bytes there: it goes before a copy replaces them
// (and with them when they are kept aside, keepUnreadable).
bool copyOverDatabase(const char* from, const char* to) {
    discardJournalOf(to);
    return fileCopy(from, to, true);
}

void closeDatabase() {
    if (recordFile.file != kNoFile) closeFile(recordFile.file);
    recordFile.file = kNoFile;
}

// Moves a database that could not be used out of the way before anything is
// put in its place: path + " Unreadable", or " Unreadable 2", " Unreadable 3"
// and so on when earlier ones are still there. False when it could not be
// kept; the caller must then leave the file alone.
bool keepUnreadable(const char* path) {
    char kept[kPathSize + 32];
    for (int n = 1; n <= kMaxUnreadableCopies; ++n) {
        char suffix[32];
        if (n == 1)
            std::snprintf(suffix, sizeof suffix, "%s", kUnreadableSuffix);
        else
            std::snprintf(suffix, sizeof suffix, "%s %d", kUnreadableSuffix, n);
        if (!joinText(kept, kPathSize, path, suffix)) return false;
        if (fileExists(kept) || directoryExists(kept)) continue;
        if (!fileReplace(path, kept)) return false;
        char journal[kPathSize], keptJournal[kPathSize];
        if (journalPathOf(path, journal, sizeof journal) && fileExists(journal) &&
            journalPathOf(kept, keptJournal, sizeof keptJournal))
            fileReplace(journal, keptJournal);
        return true;
    }
    return false;
}

}  // namespace

void locateDirectories(bool perUser) {
    // The running module's own path, so a file of the same name elsewhere on
    // the search path cannot move the program's directory.
    char path[kPathSize];
    if (!platformProgramPath(path, sizeof path)) path[0] = 0;
    directoryOf(path);
    copyText(path, programDirectory);

    char folder[kPathSize];
    if (!perUser || !platformAppDataFolder(folder, sizeof folder)) {
        // Without a per-user folder the program directory is the only sane place.
        setDataDirectory(programDirectory);
        return;
    }
    // Both levels are created when missing; an existing one is fine.
    appendText(folder, "\\Brellin");
    directoryCreate(folder);
    appendText(folder, "\\Tockwise");
    directoryCreate(folder);
    appendText(folder, "\\");
    setDataDirectory(folder);
}

void locateDataFile(const char* name, char* out, unsigned size) {
    char path[kPathSize];
    if (joinText(path, sizeof path, dataDirectory, name)) {
        FileHandle probe = fileOpenExisting(path, false, FileShare::Read);
        if (probe != kNoFile) {
            fileClose(probe);
            copyText(path, out, size);
            return;
        }
    }
    copyText(programDirectory, out, size);
    appendText(out, size, name);
}

bool openDatabase() {
    closeDatabase();
    FileHandle probe = fileOpenExisting(currentDatabasePath, false, FileShare::Read);
    if (probe == kNoFile) return false;
    fileClose(probe);
    recordFile.file = openFile(kNoFile, currentDatabasePath, true);
    if (recordFile.file == kNoFile) return false;
    if (!plausibleAlarmDatabase()) {
        closeDatabase();
        return false;
    }
    return true;
}

int startupDatabase(bool explicitPath) {
    char explicitDatabase[kPathSize];
    if (explicitPath) copyText(currentDatabasePath, explicitDatabase);

    int state = loadSettings(dataDirectory);
    if (state == SettingsLoadEnd) return -1;
    // Settings left in the program directory are taken over. When no per-user
    // folder exists the data directory already is the program directory: the
    // same files again would only repeat the reset question.
    if (state == SettingsDefaults && usePerUserFolder &&
        std::strcmp(dataDirectory, programDirectory) != 0) {
        state = loadSettings(programDirectory);
        if (state == SettingsLoadEnd) return -1;
    }

    joinText(currentDatabasePath, kPathSize, dataDirectory, kDatabaseFileName);
    switch (settings.databaseLocationMode) {
        case LocationCustom:
            copyText(settings.alarmDatabasePath, currentDatabasePath);
            break;
        case LocationCopyFromAtStartup:
            copyOverDatabase(settings.alarmDatabasePath, currentDatabasePath);
            break;
        default:  // LocationDefault and LocationCopyToAtShutdown keep the data directory file
            break;
    }
    if (explicitPath) copyText(explicitDatabase, currentDatabasePath);

    if (!openDatabase()) {
        // Whatever is at the path now is kept beside it before the backup
        // or a new database takes its place.
        bool pathFree = !fileExists(currentDatabasePath) || keepUnreadable(currentDatabasePath);
        char backup[kPathSize];
        if (pathFree && joinText(backup, sizeof backup, currentDatabasePath, kBackupSuffix) &&
            fileExists(backup) && copyOverDatabase(backup, currentDatabasePath)) {
            if (openDatabase()) {
                uiAsk(BoxMessage, "AlarmFile is corrupted.", nullptr, "Backup found and restored.",
                      nullptr);
            } else {
                // Only a copy of the backup, which stays where it is.
                fileDelete(currentDatabasePath);
            }
        }
        if (recordFile.file == kNoFile) {
            if (!pathFree || !createAlarmSchema()) {
                closeDatabase();
                uiAsk(BoxMessage, nullptr, "Unable to open or create Database", nullptr, nullptr);
            }
        }
    }
    return state == SettingsDefaults ? 1 : 0;
}

void backupDataFiles() {
    // Taken, not only looked at, so no worker thread writes the database
    // halfway through the copy; when busy the timer stays armed.
    DatabaseHold hold = DatabaseHold::takeNow();
    if (!hold) return;
    uiKillTimer(BackupTimer);
    char from[kPathSize];
    char to[kPathSize];
    if (joinText(to, sizeof to, currentDatabasePath, kBackupSuffix))
        fileCopy(currentDatabasePath, to, true);
    if (joinText(from, sizeof from, dataDirectory, kSettingsFileName) &&
        joinText(to, sizeof to, from, kBackupSuffix))
        fileCopy(from, to, true);
}

bool chooseDataFile(void* owner, char* path, const char* filter, int mode) {
    // The dialog starts in the program directory when the path names nothing.
    if (!fileExists(path)) {
        copyText(programDirectory, path, kPathSize);
        appendText(path, kPathSize, kProgramFileName);
    }
    return uiChooseFile(owner, path, kPathSize, filter, mode);
}

bool replaceDatabaseWithNew(const char* path) {
    char target[kPathSize];
    copyText(path, target);
    // No alarm may fire on a closed database.
    uiKillTimer(AlarmTimer);
    closeDatabase();
    copyText(target, currentDatabasePath);
    bool created = createAlarmSchema();
    if (!created) closeDatabase();
    return created;
}

void copyDatabaseToDataDirectory() {
    char source[kPathSize];
    copyText(currentDatabasePath, source);
    if (settings.dataDirectoryMode == DataInProgramDirectory)
        setDataDirectory(programDirectory);
    else
        locateDirectories(true);

    uiKillTimer(AlarmTimer);
    closeDatabase();
    joinText(currentDatabasePath, kPathSize, dataDirectory, kDatabaseFileName);

    bool copy = true;
    if (fileExists(currentDatabasePath))
        copy = uiAsk(BoxConfirm, "Overwrite existing file?", nullptr, "Confirm?", nullptr) ==
               BoxFirstButton;
    if (copy) copyOverDatabase(source, currentDatabasePath);
    openDatabase();
}

bool replaceDatabaseWithCopyOf(const char* source) {
    char chosen[kPathSize];
    char previous[kPathSize];
    char target[kPathSize];
    copyText(source, chosen);
    copyText(currentDatabasePath, previous);
    if (!joinText(target, sizeof target, dataDirectory, kDatabaseFileName)) return false;
    uiKillTimer(AlarmTimer);
    // Looked at before anything is copied: a file that is not an alarm
    // database must not replace the working copy.
    copyText(chosen, currentDatabasePath);
    bool usable = openDatabase();
    closeDatabase();
    bool copied = usable && copyOverDatabase(chosen, target);
    copyText(copied ? target : previous, currentDatabasePath);
    bool opened = openDatabase();
    return copied && opened;
}
