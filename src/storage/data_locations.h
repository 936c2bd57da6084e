#pragma once
// Where the data files live; opening, repairing and creating the alarm database.
#include <cstddef>
#include <mutex>

#include "util/text.h"  // kPathSize
constexpr char kDatabaseFileName[] = "sTokAlm.dat";
constexpr char kSettingsFileName[] = "dTokAlm.dat";
constexpr char kProgramFileName[] = "Tockwise.exe";
// Appended to the full name of any data file, extension included.
constexpr char kBackupSuffix[] = " Bak";

// Where this run's files are: one instance (dataLocations) owned by this module.
struct DataLocations {
    char programDirectory[kPathSize] = {};
    // Written on the UI thread (start-up, the options sheet's "Copy") while the
    // event log may read it on a worker thread. Writers go through
    // setDataDirectory and other threads read through copyDataDirectory, under
    // dataDirectoryLock, so no reader ever sees half of an old path and half
    // of a new one. The UI thread may read it directly: only it writes.
    char dataDirectory[kPathSize] = {};
    std::mutex dataDirectoryLock;
    char databasePath[kPathSize] = {};  // the alarm database in use
    bool usePerUserFolder = true;
    // The open database could be opened for reading only (the read-only
    // attribute, a folder without write access): alarms ring, changes are refused.
    bool databaseReadOnly = false;
};
extern DataLocations dataLocations;

void setDataDirectory(const char* path);
void copyDataDirectory(char* out, size_t size);

void locateDirectories(bool perUser);
// dataDirectory + name when that file exists, else programDirectory + name.
void locateDataFile(const char* name, char* out, unsigned size);
// Opens databasePath as the alarm database, for reading only (and
// databaseReadOnly set) when it cannot be written. A file that is not an
// alarm database (no "DATA" magic, another layout, or a header that claims
// more slots than the file holds) is left closed and untouched.
bool openDatabase();
// Moves a file that cannot be used out of the way before anything is put in
// its place: path + " Unreadable", or " Unreadable 2", " Unreadable 3" and so
// on when earlier ones are still there; the new name goes into kept. False
// when it could not be kept: the caller must then leave the file alone.
bool keepUnreadable(const char* path, char* kept, size_t keptSize);
// "Kept as: <path>", the message line that names a file set aside.
struct KeptLine {
    char text[kPathSize + 64];
    explicit KeptLine(const char* kept);
};
// Returns 1 on a first run (no settings file), 0 otherwise, -1 when the
// settings loader asked the program to end.
// A database that cannot be used is kept beside itself as "<name> Unreadable"
// (then " Unreadable 2", ...) before the " Bak" copy or a new database takes
// its place, and the user is told the kept name; when it cannot be kept,
// nothing replaces it. A database that can be read but not written is opened
// read-only, with a message. A file named with "/b=" that is not an alarm
// database is left as it is, reported, and the configured database is used.
int startupDatabase(bool explicitPath);

// A change the user asked for (a save, an add, a delete, a snooze copy).
// beginUserChange refuses it, telling the user, when the open database is
// read-only or none is open; otherwise it forgets earlier write failures.
// endUserChange tells the user when a write of the change did not reach the
// file and then returns false.
bool beginUserChange();
bool endUserChange();
// The message for a read-only database (the editor shows it when it opens).
void tellDatabaseReadOnly();
// The backup timer's work: takes DatabaseBusy for the copy (returns at once,
// timer left armed, when it is held), stops timer 16 and writes the " Bak"
// copies of the database and the settings file.
void backupDataFiles();
bool chooseDataFile(void* owner, char* path, const char* filter, int mode);
// The storage half of the options sheet's "New", "Copy" and "Change". The program calls
// createDatabaseAt, moveDatabaseToDataDirectory and loadDatabaseCopy
// (schedule/database_switch.h),
// which also make the scheduler forget the slot numbers of the old file.
bool replaceDatabaseWithNew(const char* path);
void copyDatabaseToDataDirectory();
// The chosen alarm database copied over the data directory's database and
// opened (see loadDatabaseCopy). A file that is not an alarm database, or a
// failed copy, leaves the previous database open and returns false.
bool replaceDatabaseWithCopyOf(const char* source);
