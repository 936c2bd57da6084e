/*
 * Copies the scheduling fields of the in-use alarm records into a vector in slot order, then
 * searches and moves alarms on that copy. A scan fills it with read(), picks the next alarm in one
 * linear pass, and moves due alarms through moveOn, which writes the file and the copy together.
 * Lookups by slot use binary search, so the vector must stay in slot order. Codes are clamped
 * while they are read, and the walk relies on that when it asks for enabled to be exactly 1.
 */
#include "schedule/alarm_snapshot.h"

#include <algorithm>

#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/record_file.h"
#include "storage/settings.h"

namespace {

// The fields the scheduler reads, in AlarmEntry order.
constexpr uint32_t kEntryFields[] = {FieldEnabled,    FieldTimeLow,        FieldTimeHigh,
                                     FieldRepeatType, FieldRepeatInterval, FieldRepeatUnit,
                                     FieldAction,     FieldFlags};
constexpr size_t kEntryFieldCount = sizeof kEntryFields / sizeof kEntryFields[0];

// Little-endian and byte by byte, so the field may sit at an odd address: 10 27 00 00 in hex gives
// 0x2710.
uint32_t word(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// The low bit picks the snapshot, so two users on one thread need different parity; a second
// read() into the same one replaces what the first still refers to.
AlarmSnapshot& AlarmSnapshot::scratch(int which) {
    thread_local AlarmSnapshot snapshots[2];
    return snapshots[which & 1];
}

void AlarmSnapshot::read(EntryKeeper keep, void* context) {
    // Cleared before the file check, so a closed database gives an empty copy instead of the last
    // one.
    alarms.clear();
    if (recordFile.file == kNoFile) return;
    FieldPlace places[kEntryFieldCount];
    FieldPlace days[7];
    // A layout like the one this program writes has every field as a 4-byte
    // number inside the slot: those are decoded straight from their offsets.
    bool plain = true;
    uint64_t offset[kEntryFieldCount + 7];
    for (size_t i = 0; i < kEntryFieldCount + 7; ++i) {
        FieldPlace& place = i < kEntryFieldCount ? places[i] : days[i - kEntryFieldCount];
        place = fieldPlace(i < kEntryFieldCount ? kEntryFields[i]
                                                : weekDayField(uint32_t(i - kEntryFieldCount)));
        // One field that fails this test switches the whole read to numberAt.
        plain = plain && place.insideSlot && place.type < 10 && place.width == 4;
        offset[i] = place.offset;
    }
    alarms.reserve(recordFile.capacity);
    visitSlots(0, recordFile.capacity, [&](int32_t slot, uint16_t status, const uint8_t* bytes) {
        if (status != StatusInUse) return false;
        uint32_t v[kEntryFieldCount + 7] = {};
        const bool quick = plain && bytes;
        for (size_t i = 0; i < kEntryFieldCount; ++i)
            v[i] = quick ? word(bytes + offset[i]) : numberAt(slot, bytes, places[i]);
        // Filled in place: a copy built field by field on the stack and
        // then moved whole would stall on every entry.
        AlarmEntry& e = alarms.emplace_back();
        e.slot = slot;
        // Clamped before narrowing: a stored 257 becomes 2, where a bare cast would make it 1, an
        // enabled alarm.
        e.enabled = static_cast<uint8_t>(v[0] > 1 ? 2 : v[0]);
        e.time = makeTime(v[1], v[2]);
        e.rule.repeatType = v[3];
        e.rule.repeatInterval = v[4];
        e.rule.repeatUnit = v[5];
        e.action = static_cast<uint8_t>(v[6] > 254 ? 255 : v[6]);
        e.flags = static_cast<uint8_t>(v[7]);
        // Days are read for this repeat type alone; other alarms keep the default mask.
        if (e.rule.repeatType == RepeatSelectedDays) {
            for (uint32_t d = 0; d < 7; ++d) {
                const uint32_t ticked = quick ? word(bytes + offset[kEntryFieldCount + d])
                                              : numberAt(slot, bytes, days[d]);
                if (ticked) e.rule.weekDays |= uint8_t(1u << d);
            }
        }
        if (keep) keep(context, e, bytes);
        return false;
    });
}

// Entries made here keep the default enabled of 0, so nextAlarmIn and the advances would pass them
// by. They serve for slot and time alone.
void AlarmSnapshot::readAt(const TimeValue* moments, size_t count) {
    alarms.clear();
    if (recordFile.file == kNoFile || count == 0) return;
    const FieldPlace low = fieldPlace(FieldTimeLow), high = fieldPlace(FieldTimeHigh);
    visitSlots(0, recordFile.capacity, [&](int32_t slot, uint16_t status, const uint8_t* bytes) {
        if (status != StatusInUse) return false;
        const TimeValue time = makeTime(numberAt(slot, bytes, low), numberAt(slot, bytes, high));
        if (std::find(moments, moments + count, time) == moments + count) return false;
        AlarmEntry& e = alarms.emplace_back();
        e.slot = slot;
        e.time = time;
        return false;
    });
}

namespace {
auto bySlot(const std::vector<AlarmEntry>& alarms, int32_t slot) {
    return std::lower_bound(alarms.begin(), alarms.end(), slot,
                            [](const AlarmEntry& e, int32_t s) { return e.slot < s; });
}
}  // namespace

// With slots 2, 5 and 9 in use, slot 5 gives 2; slot 6 lands on the entry for 9, fails the
// equality test and gives -1.
int32_t AlarmSnapshot::ordinalOf(int32_t slot) const {
    auto it = bySlot(alarms, slot);
    return it != alarms.end() && it->slot == slot ? static_cast<int32_t>(it - alarms.begin()) + 1
                                                  : -1;
}

const AlarmEntry* AlarmSnapshot::find(int32_t slot) const {
    auto it = bySlot(alarms, slot);
    return it != alarms.end() && it->slot == slot ? &*it : nullptr;
}

namespace {

// Whether e comes after (reference, start) in the walk, and before best.
bool followsAndBeats(const AlarmEntry& e, int32_t start, TimeValue reference,
                     const AlarmEntry* best) {
    if (e.enabled != 1) return false;
    // Another alarm at the same moment in a later slot comes first, then the
    // earliest later time (the first slot wins a tie: slot order).
    const bool follows = (e.time == reference && start >= 0 && e.slot > start) ||
                         (e.time > reference && e.time < kNoAlarmTime);
    // The strict comparison keeps the lower slot on a tie. With reference 100 and start 4, slot 6
    // at 100 beats slot 1 at 150, and slot 2 at 100 does not follow at all.
    return follows && (!best || e.time < best->time);
}

bool moveOn(AlarmEntry& e, TimeValue reference) {
    if (e.enabled == 0 || reference <= e.time) return false;  // not due: nothing to move
    TimeValue next;
    if (!nextOccurrence(e.rule, e.time, reference, scheduler.state, &next) || next == e.time)
        return false;
    RecordChange change;  // both halves of the time or neither
    writeNumber(e.slot, FieldTimeHigh, timeHighPart(next));
    writeNumber(e.slot, FieldTimeLow, timeLowPart(next));
    noteSchedulerWrite(change.commit());
    e.time = next;
    return true;
}

}  // namespace

bool heldBackByZone(const AlarmEntry& e) {
    // With resumeFromTime 100, resumeFromRecord 3 and lastScanTime 200, slot 5 at 100 is held,
    // slot 3 at 100 is not, and a time of 201 is not held either.
    if (scheduler.state != Deferring || e.time > settings.lastScanTime) return false;
    return e.time > scheduler.resumeFromTime ||
           (e.time == scheduler.resumeFromTime && e.slot > scheduler.resumeFromRecord);
}

int32_t nextAlarmIn(const AlarmSnapshot& snapshot, int32_t start, TimeValue reference,
                    TimeValue* found, AlarmSkip skip) {
    const AlarmEntry* best = nullptr;
    for (const AlarmEntry& e : snapshot.alarms)
        if (followsAndBeats(e, start, reference, best) && !(skip && skip(e))) best = &e;
    *found = best ? best->time : kNoAlarmTime;
    return best ? best->slot : -1;
}

int32_t advanceAndFindIn(AlarmSnapshot& snapshot, TimeValue advanceReference, int32_t start,
                         TimeValue reference, TimeValue* found, AlarmSkip keep) {
    const AlarmEntry* best = nullptr;
    for (AlarmEntry& e : snapshot.alarms) {
        // The move comes before the comparison, as the entry competes with its new time.
        if (!(keep && keep(e))) moveOn(e, advanceReference);
        if (followsAndBeats(e, start, reference, best)) best = &e;
    }
    *found = best ? best->time : kNoAlarmTime;
    return best ? best->slot : -1;
}

int advanceIn(AlarmSnapshot& snapshot, TimeValue reference, AlarmSkip keep) {
    // Every alarm moved by one scan lands in one change.
    RecordChange change;
    int moved = 0;
    for (AlarmEntry& e : snapshot.alarms)
        if (!(keep && keep(e))) moved += moveOn(e, reference);
    if (moved > 0) noteSchedulerWrite(change.commit());
    return moved;
}

bool advanceSlotIn(AlarmSnapshot& snapshot, int32_t slot, TimeValue reference) {
    auto& alarms = snapshot.alarms;
    // bySlot gives a const iterator; its distance from the start turns it into one that moveOn can
    // change.
    const auto it = alarms.begin() + (bySlot(alarms, slot) - alarms.cbegin());
    return it != alarms.end() && it->slot == slot && moveOn(*it, reference);
}
