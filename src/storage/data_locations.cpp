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

void tellNotADatabase(const char* path) {
    uiAsk(BoxMessage, "Not an alarm file, left as it is:", path,
          "Tockwise uses its usual alarm file.", nullptr);
}

// The database at dataLocations.databasePath, or the " Bak" copy, or a new one; a
// file in the way is kept aside first and the user is told what happened.
void openRepairOrCreate() {
    if (openDatabase()) return;
    char kept[kPathSize] = {};
    // Whatever is at the path now is kept beside it before the backup or a
    // new database takes its place.
    bool present = fileExists(dataLocations.databasePath);
    bool pathFree = !present || keepUnreadable(dataLocations.databasePath, kept, sizeof kept);
    const char* keptLine = nullptr;
    KeptLine line(kept);
    if (kept[0]) keptLine = line.text;
    char backup[kPathSize];
    if (pathFree && joinText(backup, sizeof backup, dataLocations.databasePath, kBackupSuffix) &&
        fileExists(backup) && copyOverDatabase(backup, dataLocations.databasePath)) {
        if (openDatabase()) {
            uiAsk(BoxMessage, "AlarmFile is corrupted.", keptLine, "Backup found and restored.",
                  nullptr);
            return;
        }
        // Only a copy of the backup, which stays where it is.
        fileDelete(dataLocations.databasePath);
    }
    if (pathFree && createAlarmSchema()) {
        if (keptLine)
            uiAsk(BoxMessage, "AlarmFile is corrupted.", keptLine,
                  "A new, empty alarm file was started.", nullptr);
        return;
    }
    closeDatabase();
    // Nothing new could be made: the kept file goes back to its own name.
    if (kept[0] && !fileExists(dataLocations.databasePath))
        fileReplace(kept, dataLocations.databasePath);
    uiAsk(BoxMessage, nullptr, "Unable to open or create Database", nullptr, nullptr);
}

// The database named with "/b=". True when it is open (or newly created
// because no file had that name); false, with the file left alone, when it
// is not an alarm database.
bool openExplicitDatabase(const char* path) {
    copyText(path, dataLocations.databasePath);
    if (openDatabase()) return true;
    if (fileExists(path) || directoryExists(path)) {
        tellNotADatabase(path);
        return false;
    }
    if (createAlarmSchema()) return true;
    closeDatabase();
    uiAsk(BoxMessage, nullptr, "Unable to open or create Database", path, nullptr);
    return false;
}

}  // namespace

KeptLine::KeptLine(const char* kept) { joinText(text, sizeof text, "Kept as: ", kept); }

bool keepUnreadable(const char* path, char* kept, size_t keptSize) {
    char name[kPathSize + 32];
    for (int n = 1; n <= kMaxUnreadableCopies; ++n) {
        char suffix[32];
        if (n == 1)
            std::snprintf(suffix, sizeof suffix, "%s", kUnreadableSuffix);
        else
            std::snprintf(suffix, sizeof suffix, "%s %d", kUnreadableSuffix, n);
        if (!joinText(name, kPathSize, path, suffix)) return false;
        if (fileExists(name) || directoryExists(name)) continue;
        if (!fileReplace(path, name)) return false;
        char journal[kPathSize], keptJournal[kPathSize];
        if (journalPathOf(path, journal, sizeof journal) && fileExists(journal) &&
            journalPathOf(name, keptJournal, sizeof keptJournal))
            fileReplace(journal, keptJournal);
        copyText(name, kept, keptSize);
        return true;
    }
    return false;
}

void tellDatabaseReadOnly() {
    uiAsk(BoxMessage, "The alarm file is read-only:", dataLocations.databasePath,
          "Alarms ring as set, but changes cannot be saved.", nullptr);
}

bool beginUserChange() {
    if (recordFile.file == kNoFile) {
        uiAsk(BoxMessage, nullptr, "No alarm file is open.", "Changes cannot be saved.", nullptr);
        return false;
    }
    if (dataLocations.databaseReadOnly) {
        tellDatabaseReadOnly();
        return false;
    }
    recordFile.writeFailed = false;
    return true;
}

bool endUserChange() {
    if (!recordFile.writeFailed) return true;
    recordFile.writeFailed = false;
    uiAsk(BoxMessage, "The change could not be saved in:", dataLocations.databasePath,
          "The disk may be full or the file may be read-only.", nullptr);
    return false;
}

void locateDirectories(bool perUser) {
    // The running module's own path, so a file of the same name elsewhere on
    // the search path cannot move the program's directory.
    char path[kPathSize];
    if (!platformProgramPath(path, sizeof path)) path[0] = 0;
    directoryOf(path);
    copyText(path, dataLocations.programDirectory);

    char folder[kPathSize];
    if (!perUser || !platformAppDataFolder(folder, sizeof folder)) {
        // Without a per-user folder the program directory is the only sane place.
        setDataDirectory(dataLocations.programDirectory);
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
    if (joinText(path, sizeof path, dataLocations.dataDirectory, name)) {
        FileHandle probe = fileOpenExisting(path, false, FileShare::Read);
        if (probe != kNoFile) {
            fileClose(probe);
            copyText(path, out, size);
            return;
        }
    }
    copyText(dataLocations.programDirectory, out, size);
    appendText(out, size, name);
}

bool openDatabase() {
    closeDatabase();
    dataLocations.databaseReadOnly = false;
    FileHandle probe = fileOpenExisting(dataLocations.databasePath, false, FileShare::Read);
    if (probe == kNoFile) return false;
    fileClose(probe);
    recordFile.file = openFile(kNoFile, dataLocations.databasePath, true);
    if (recordFile.file == kNoFile) {
        // Readable but not writable: a file that can be read is used as it
        // is, never set aside and replaced.
        recordFile.file = openFile(kNoFile, dataLocations.databasePath, false);
        dataLocations.databaseReadOnly = recordFile.file != kNoFile;
    }
    if (recordFile.file == kNoFile) return false;
    if (!plausibleAlarmDatabase()) {
        closeDatabase();
        dataLocations.databaseReadOnly = false;
        return false;
    }
    return true;
}

int startupDatabase(bool explicitPath) {
    char explicitDatabase[kPathSize];
    if (explicitPath) copyText(dataLocations.databasePath, explicitDatabase);

    int state = loadSettings(dataLocations.dataDirectory);
    if (state == SettingsLoadEnd) return -1;
    // Settings left in the program directory are taken over. When no per-user
    // folder exists the data directory already is the program directory: the
    // same files again would only repeat the reset question.
    if (state == SettingsDefaults && dataLocations.usePerUserFolder &&
        std::strcmp(dataLocations.dataDirectory, dataLocations.programDirectory) != 0) {
        state = loadSettings(dataLocations.programDirectory);
        if (state == SettingsLoadEnd) return -1;
    }

    joinText(dataLocations.databasePath, kPathSize, dataLocations.dataDirectory, kDatabaseFileName);
    switch (settings.databaseLocationMode) {
        case LocationCustom:
            copyText(settings.alarmDatabasePath, dataLocations.databasePath);
            break;
        case LocationCopyFromAtStartup:
            copyOverDatabase(settings.alarmDatabasePath, dataLocations.databasePath);
            break;
        default:  // LocationDefault and LocationCopyToAtShutdown keep the data directory file
            break;
    }
    char configured[kPathSize];
    copyText(dataLocations.databasePath, configured);
    // "/b=" naming the configured database itself is the ordinary start.
    char named[kPathSize], usual[kPathSize];
    copyText(explicitPath ? explicitDatabase : "", named);
    copyText(configured, usual);
    lowerCase(named);
    lowerCase(usual);
    if (explicitPath && std::strcmp(named, usual) == 0) explicitPath = false;
    if (!explicitPath || !openExplicitDatabase(explicitDatabase)) {
        // The configured database again when the one named was refused.
        copyText(configured, dataLocations.databasePath);
        openRepairOrCreate();
    }
    if (recordFile.file != kNoFile && dataLocations.databaseReadOnly) tellDatabaseReadOnly();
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
    if (joinText(to, sizeof to, dataLocations.databasePath, kBackupSuffix))
        fileCopy(dataLocations.databasePath, to, true);
    if (joinText(from, sizeof from, dataLocations.dataDirectory, kSettingsFileName) &&
        joinText(to, sizeof to, from, kBackupSuffix))
        fileCopy(from, to, true);
}

bool chooseDataFile(void* owner, char* path, const char* filter, int mode) {
    // The dialog starts in the program directory when the path names nothing.
    if (!fileExists(path)) {
        copyText(dataLocations.programDirectory, path, kPathSize);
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
    copyText(target, dataLocations.databasePath);
    bool created = createAlarmSchema();
    if (!created) closeDatabase();
    return created;
}

void copyDatabaseToDataDirectory() {
    char source[kPathSize];
    copyText(dataLocations.databasePath, source);
    if (settings.dataDirectoryMode == DataInProgramDirectory)
        setDataDirectory(dataLocations.programDirectory);
    else
        locateDirectories(true);

    uiKillTimer(AlarmTimer);
    closeDatabase();
    joinText(dataLocations.databasePath, kPathSize, dataLocations.dataDirectory, kDatabaseFileName);

    bool copy = true;
    if (fileExists(dataLocations.databasePath))
        copy = uiAsk(BoxConfirm, "Overwrite existing file?", nullptr, "Confirm?", nullptr) ==
               BoxFirstButton;
    if (copy) copyOverDatabase(source, dataLocations.databasePath);
    openDatabase();
}

bool replaceDatabaseWithCopyOf(const char* source) {
    char chosen[kPathSize];
    char previous[kPathSize];
    char target[kPathSize];
    copyText(source, chosen);
    copyText(dataLocations.databasePath, previous);
    if (!joinText(target, sizeof target, dataLocations.dataDirectory, kDatabaseFileName))
        return false;
    uiKillTimer(AlarmTimer);
    // Looked at before anything is copied: a file that is not an alarm
    // database must not replace the working copy.
    copyText(chosen, dataLocations.databasePath);
    bool usable = openDatabase();
    closeDatabase();
    bool copied = usable && copyOverDatabase(chosen, target);
    copyText(copied ? target : previous, dataLocations.databasePath);
    bool opened = openDatabase();
    return copied && opened;
}
