#pragma once
// The options sheet's "New", "Copy" and "Change": another database file takes the
// place of the open one, and the scheduler forgets the slot numbers it
// remembered from the old file (LastFoundRecord, LastExecutedRecord back to 0).

// Stops the alarm timer, closes the open database and creates a new one at
// path (replacing any file there). False when it cannot be created; no
// database is open then.
bool createDatabaseAt(const char* path);
// Recomputes dataDirectory from dataDirectoryMode and copies the open
// database there (asking before it overwrites a file), then opens the copy.
void moveDatabaseToDataDirectory();
// "Change" in location mode 2 ("Copy from this file at startup"): the chosen
// alarm database is copied over the data directory's database and opened at
// once, as the next start would do. A file that is not an alarm database, or
// a failed copy, leaves the previous database open and returns false.
bool loadDatabaseCopy(const char* source);
