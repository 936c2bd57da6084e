#pragma once
// Where the data files live; opening, repairing and creating the alarm database.

extern char programDirectory[600];
extern char dataDirectory[600];
extern char currentDatabasePath[600];
extern bool usePerUserFolder;

void locateDirectories(bool perUser);
// dataDirectory + name when that file exists, else programDirectory + name.
void locateDataFile(const char* name, char* out, unsigned size);
bool openDatabase();
// Returns 1 on a first run (no settings file), 0 otherwise, -1 when the
// settings loader asked the program to end.
int startupDatabase(bool explicitPath);
void backupDataFiles();
bool chooseDataFile(void* owner, char* path, const char* filter, int mode);
bool createDatabaseAt(const char* path);
void moveDatabaseToDataDirectory();
