#pragma once
// The scheduler's working copy of the alarms for one operation: every in-use
// record's scheduling fields, read from the file in one bulk pass. It is
// made afresh by each scan or list fill and never kept between calls, so
// what the file holds is always what counts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "schedule/next_occurrence.h"
#include "util/time_value.h"

// 32 bytes: a scan writes one for every alarm, so its size is what the scan
// costs beyond reading the file. The codes keep what the scheduler tells
// apart: `enabled` 0, 1 or anything else (2); an `action` past 254 as 255
// (every unknown code acts alike); the flag bits of the low byte.
struct AlarmEntry {
    TimeValue time = 0;
    int32_t slot = -1;
    uint8_t enabled = 0;
    uint8_t action = 0;
    uint8_t flags = 0;
    RepeatRule rule;
};
static_assert(sizeof(AlarmEntry) == 32);

struct AlarmSnapshot {
    std::vector<AlarmEntry> alarms;  // in-use records in slot order

    // The thread's working snapshot for the scan (one) and the list fill
    // (two): the same memory every time, read afresh by each read().
    static AlarmSnapshot& scratch(int which);

    // Reads the open database; empty when none is open. keep, when given,
    // sees each entry as it is made, with the slot's bytes from the same read
    // (null for a slot too large to hold: decode it through the file), so a
    // caller can take more of the slot without reading it again.
    using EntryKeeper = void (*)(void* context, const AlarmEntry& entry, const uint8_t* bytes);
    void read(EntryKeeper keep = nullptr, void* context = nullptr);
    // Only the in-use records whose time is one of moments, with only their
    // slot and time (the other fields as an entry is made): what the
    // frontiers that follow moves look at.
    void readAt(const TimeValue* moments, size_t count);
    // 1-based position among the in-use records; -1 when the slot is not in use.
    int32_t ordinalOf(int32_t slot) const;
    const AlarmEntry* find(int32_t slot) const;
};

// Entries a walk passes over (the catch-up's skipped alarms, Subtle ones in
// the tray tip); null skips nothing.
using AlarmSkip = bool (*)(const AlarmEntry& entry);

// While the exclusion zone holds alarms back, those it has held (from
// scheduler.resumeFromTime to lastScanTime) keep their time, repeating ones too, so
// that the catch-up after the zone finds and runs each of them once: every
// advance leaves them where they are (keep).
bool heldBackByZone(const AlarmEntry& entry);

// findNextAlarm on the snapshot: the enabled (1) alarm that follows
// (reference, start) in time order, ties in slot order. With start -1 only
// alarms strictly later than the reference count; later ones must be
// earlier than kNoAlarmTime. Entries the skip rejects are walked past, as
// repeating findNextAlarm from each skipped one would. Sets *found to the
// alarm's time, or kNoAlarmTime with -1.
int32_t nextAlarmIn(const AlarmSnapshot& snapshot, int32_t start, TimeValue reference,
                    TimeValue* found, AlarmSkip skip = nullptr);

// advanceIn (advanceReference, keep) then nextAlarmIn (start, reference), in
// one pass: an alarm's place in the walk depends on its own time only.
int32_t advanceAndFindIn(AlarmSnapshot& snapshot, TimeValue advanceReference, int32_t start,
                         TimeValue reference, TimeValue* found, AlarmSkip keep = nullptr);

// advanceAlarms on the snapshot: moves the alarms in the file and in the
// copy, except those keep accepts (alarms held back to be replayed).
// Returns how many moved.
int advanceIn(AlarmSnapshot& snapshot, TimeValue reference, AlarmSkip keep = nullptr);

// The same for the one alarm in slot; false when it did not move.
bool advanceSlotIn(AlarmSnapshot& snapshot, int32_t slot, TimeValue reference);
