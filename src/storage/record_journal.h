#pragma once
// The rollback journal of a record file: "<database> Journal" beside it.
//
// Before a change overwrites or cuts bytes of the database in place, the
// original bytes of those regions are appended to the journal as a segment and
// the journal is flushed; only then is the database written. When the change
// is complete the database is flushed and the journal deleted: that deletion
// is the commit. A journal found when the database is opened means the change
// did not complete, and its segments put the original bytes back, so the file
// holds the old state again.
//
// Segment: "TockJrn1", the payload length (8 bytes), the payload, then a
// checksum (8 bytes) of the payload and length. Payload: the database's size
// before the change (8 bytes), then entries of offset (8), length (8) and
// the original bytes; an entry for a record a compaction moves holds where
// it goes and a checksum instead (journalKeepCompaction). Segments are undone
// last first. A segment cut short or with a wrong checksum was never
// followed by the writes it protects (they wait for its flush), so it and
// anything after it is ignored. All numbers are little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

inline constexpr char kJournalSuffix[] = " Journal";

// The journal's checksum of n bytes (the same function its segments carry).
uint64_t journalChecksum(const uint8_t* bytes, size_t n);

// path + " Journal"; false when it does not fit.
bool journalPathOf(const char* database, char* out, size_t size);

struct JournalRange {
    uint64_t offset = 0;
    uint64_t length = 0;
};

struct RecordJournal {
    std::string path;                // empty: changes to this file are not journaled
    FileHandle file = kNoFile;       // open once the change has kept something
    uint64_t written = 0;            // bytes in the journal file
    uint64_t originalSize = 0;       // the database's size when the change began
    std::vector<JournalRange> kept;  // sorted and disjoint, inside originalSize
};

// Keeps the original bytes of the parts of ranges not kept yet (inside the
// original size) in one flushed segment. False when the journal could not be
// written: the database must then not be written either.
bool journalKeep(RecordJournal& journal, FileHandle database, const JournalRange* ranges,
                 size_t count);
// Keeps what a compaction of slots [first, first + slots * slotBytes) needs
// to be undone, in one flushed segment: the bytes of the free slots (status
// below 10), which it overwrites, and for each occupied slot only where it
// moves and a checksum (its bytes stay in the file, at its own slot until a
// later write of the compaction reaches that, and complete at its target
// from then on, since the compaction writes upwards). Occupied slots move
// down in order to first, first + slotBytes, and so on.
bool journalKeepCompaction(RecordJournal& journal, FileHandle database, uint64_t first,
                           uint64_t slotBytes, uint32_t slots);
// After the compaction's writes: what it left is kept anew by later writes
// of the change (they are undone before it is).
void journalForgetKept(RecordJournal& journal);
// Writes every kept region back into the database and restores its size
// (the change is undone in the running program: a write failed).
bool journalUndo(RecordJournal& journal, FileHandle database);
// Closes and deletes the journal file: the change is committed. The state is
// ready for the next change.
void journalClose(RecordJournal& journal);

enum class JournalReplay {
    NoJournal,   // nothing was found, or only a journal whose writes never began
    RolledBack,  // the interrupted change was undone
    Failed,      // a valid journal could not be applied; it is left in place
};
// Called when a database is opened for writing, before anything reads it.
JournalReplay replayJournal(FileHandle database, const char* journalPath);
// The file at database is about to be replaced by other bytes (a copy over
// it): an interrupted change is undone first, so that a stop before the
// replacement still leaves a whole file, and then its journal goes, so that
// it is never applied to the bytes that replace it.
void discardJournalOf(const char* database);
