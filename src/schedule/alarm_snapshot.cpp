#include "schedule/alarm_snapshot.h"

#include <algorithm>

#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/record_file.h"

void AlarmSnapshot::read() {
    alarms.clear();
    if (recordFile.file == kNoFile) return;
    const FieldPlace enabled = fieldPlace(FieldEnabled), high = fieldPlace(FieldTimeHigh),
                     low = fieldPlace(FieldTimeLow), type = fieldPlace(FieldRepeatType),
                     interval = fieldPlace(FieldRepeatInterval), unit = fieldPlace(FieldRepeatUnit),
                     action = fieldPlace(FieldAction), flags = fieldPlace(FieldFlags),
                     warn = fieldPlace(FieldWarnOrCutoff);
    FieldPlace days[7];
    for (uint32_t d = 0; d < 7; ++d) days[d] = fieldPlace(weekDayField(d));
    visitSlots(0, recordFile.capacity, [&](int32_t slot, uint16_t status, const uint8_t* bytes) {
        if (status != StatusInUse) return false;
        AlarmEntry e;
        e.slot = slot;
        e.enabled = numberAt(slot, bytes, enabled);
        e.time = makeTime(numberAt(slot, bytes, low), numberAt(slot, bytes, high));
        e.rule.repeatType = numberAt(slot, bytes, type);
        e.rule.repeatInterval = numberAt(slot, bytes, interval);
        e.rule.repeatUnit = numberAt(slot, bytes, unit);
        for (uint32_t d = 0; d < 7; ++d)
            if (numberAt(slot, bytes, days[d]) != 0) e.rule.weekDays |= uint8_t(1u << d);
        e.action = numberAt(slot, bytes, action);
        e.flags = numberAt(slot, bytes, flags);
        e.warnOrCutoff = numberAt(slot, bytes, warn);
        alarms.push_back(e);
        return false;
    });
}

namespace {
auto bySlot(const std::vector<AlarmEntry>& alarms, int32_t slot) {
    return std::lower_bound(alarms.begin(), alarms.end(), slot,
                            [](const AlarmEntry& e, int32_t s) { return e.slot < s; });
}
}  // namespace

int32_t AlarmSnapshot::ordinalOf(int32_t slot) const {
    auto it = bySlot(alarms, slot);
    return it != alarms.end() && it->slot == slot ? static_cast<int32_t>(it - alarms.begin()) + 1
                                                  : -1;
}

const AlarmEntry* AlarmSnapshot::find(int32_t slot) const {
    auto it = bySlot(alarms, slot);
    return it != alarms.end() && it->slot == slot ? &*it : nullptr;
}

int32_t nextAlarmIn(const AlarmSnapshot& snapshot, int32_t start, TimeValue reference,
                    TimeValue* found, AlarmSkip skip) {
    const AlarmEntry* best = nullptr;
    for (const AlarmEntry& e : snapshot.alarms) {
        if (e.enabled != 1) continue;
        // Another alarm at the same moment in a later slot comes first, then
        // the earliest later time (the first slot wins a tie: slot order).
        const bool follows = (e.time == reference && start >= 0 && e.slot > start) ||
                             (e.time > reference && e.time < kNoAlarmTime);
        if (!follows) continue;
        if (best && e.time >= best->time) continue;
        if (skip && skip(e)) continue;
        best = &e;
    }
    *found = best ? best->time : kNoAlarmTime;
    return best ? best->slot : -1;
}

void advanceIn(AlarmSnapshot& snapshot, TimeValue reference) {
    for (AlarmEntry& e : snapshot.alarms) {
        if (e.enabled == 0) continue;
        TimeValue next;
        if (!nextOccurrence(e.rule, e.time, reference, SchedulerState, &next)) continue;
        if (next == e.time) continue;
        writeNumber(e.slot, FieldTimeHigh, timeHighPart(next));
        writeNumber(e.slot, FieldTimeLow, timeLowPart(next));
        e.time = next;
    }
}
