/*
 * Filters the snapshot's enabled alarms, sorts them by time and slot, and walks them once to fill
 * both the month's day mask and the selected day's lines.
 */
#include "ui/presentation/preview_rules.h"

#include <algorithm>

#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"

namespace {
constexpr size_t kLinesPerDay = 5;
}

PreviewMonth previewMonth(const AlarmSnapshot& snapshot, const CivilTime& selected, uint32_t mode,
                          TimeValue lastScanTime) {
    PreviewMonth month;
    CivilTime first = selected;
    first.day = 1;
    TimeValue reference;
    if (!civilToTime(first, &reference)) return month;

    std::vector<const AlarmEntry*> walk;
    for (const AlarmEntry& e : snapshot.alarms) {
        if (e.enabled != 1 || e.time >= kNoAlarmTime) continue;
        // An alarm exactly at the reference time counts only with a slot above 0, since the walk
        // starts after slot 0.
        if (e.time > reference || (e.time == reference && e.slot > 0)) walk.push_back(&e);
    }
    std::sort(walk.begin(), walk.end(), [](const AlarmEntry* a, const AlarmEntry* b) {
        return a->time != b->time ? a->time < b->time : a->slot < b->slot;
    });
    for (const AlarmEntry* e : walk) {
        CivilTime at{};
        if (!timeToCivil(e->time, &at) || at.month != selected.month || at.year != selected.year) {
            // The walk is sorted, so no later alarm can fall inside the month again.
            break;
        }
        // Day 3 sets bit 2. This precedes the line filters, so a day is marked even if its alarms
        // get no line.
        month.shownMonthMask |= 1u << (at.day - 1);
        if (at.day != selected.day || month.lines.size() >= kLinesPerDay) continue;
        const bool shown = mode == 2 || (mode == 0 && e->time > lastScanTime) ||
                           (mode == 1 && !(e->flags & AlarmFlags::Casual));
        if (shown) month.lines.push_back({e->slot, e->time});
    }
    return month;
}
