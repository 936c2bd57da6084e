#pragma once
// The options sheet's "New", "Copy" and "Change": another database file takes the
// place of the open one, and the scheduler forgets the slot numbers it
// remembered from the old file (scheduler.lastFoundRecord, scheduler.lastExecutedRecord back to 0).
//
// An open notification dialog holds a slot of the open file and keeps the
// compaction off (compactionHold); another file under it would give it a
// stranger's alarm. So while one is open each switch is refused, saying so:
// checked by the caller before it asks for a file, and again by each switch
// under DatabaseBusy, where no dialog can open meanwhile.

inline constexpr const char* kSwitchRefusedLine = "Alarm notifications are open";
inline constexpr const char* kSwitchRefusedAdvice = "Close them first, then change the database.";
// True (and the user told why) when notification dialogs are open.
bool switchRefusedForNotifications();

// Stops the alarm timer, closes the open database and creates a new one at
// path (replacing any file there). False when it cannot be created; no
// database is open then. Refused (false, nothing changed) while a
// notification is open.
bool createDatabaseAt(const char* path);
// Recomputes dataLocations.dataDirectory from dataDirectoryMode and copies the open
// database there (asking before it overwrites a file), then opens the copy.
// Refused (false, nothing changed) while a notification is open.
bool moveDatabaseToDataDirectory();
// "Change" in location mode 2 ("Copy from this file at startup"): the chosen
// alarm database is copied over the data directory's database and opened at
// once, as the next start would do. A file that is not an alarm database, or
// a failed copy, leaves the previous database open and returns false, as
// does a refusal while a notification is open.
bool loadDatabaseCopy(const char* source);
