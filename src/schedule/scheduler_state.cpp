#include "schedule/scheduler_state.h"

#include <algorithm>
#include <climits>

#include "schedule/alarm_snapshot.h"
#include "storage/settings.h"

int SchedulerState = Normal;
TimeValue ResumeFromTime = 0;
int32_t ResumeFromRecord = 0;
HeldSlot ResumedRecord{-1};
TimeValue ResumedTime = 0;
bool AlarmArmed = false;
HeldSlot DueRecord{-1};
HeldSlot LastFoundRecord{-1};
int32_t LastExecutedRecord = 0;
TimeValue FoundTime = 0;
HeldSlot TipRecord{-1};
TimeValue TipTime = 0;
int32_t alarmCount = 0;
bool Paused = false;
TimeValue PauseEnd = 0;

void resetSchedulerState() {
    SchedulerState = Normal;
    ResumeFromTime = 0;
    ResumeFromRecord = 0;
    ResumedRecord = -1;
    ResumedTime = 0;
    AlarmArmed = false;
    DueRecord = -1;
    LastFoundRecord = -1;
    LastExecutedRecord = 0;
    FoundTime = 0;
    TipRecord = -1;
    TipTime = 0;
    alarmCount = 0;
    Paused = false;
    PauseEnd = 0;
}

int32_t followFrontier(int32_t frontier, TimeValue moment, const AlarmSnapshot& after,
                       const SlotMoves& moves) {
    if (frontier < 0) return frontier;
    int32_t handled = -1, pending = INT32_MAX;
    for (const AlarmEntry& e : after.alarms) {
        if (e.time != moment) continue;
        if (moves.originOf(e.slot) <= frontier)
            handled = std::max(handled, e.slot);
        else
            pending = std::min(pending, e.slot);
    }
    if (handled >= 0) return handled;
    if (pending != INT32_MAX) return std::max(0, pending - 1);
    return frontier;
}

namespace {

// The engine's report: the two frontiers follow the alarms they stand for.
void followSameMomentPlaces(const SlotMoves& moves) {
    // Moves entirely above both frontiers change nothing below them.
    const int32_t highest = std::max(LastExecutedRecord, ResumeFromRecord);
    const bool below =
        std::any_of(moves.moves().begin(), moves.moves().end(),
                    [&](const SlotMove& m) { return m.from <= highest || m.to <= highest; });
    if (!below) return;
    AlarmSnapshot after;
    after.read();
    LastExecutedRecord = followFrontier(LastExecutedRecord, settings.lastScanTime, after, moves);
    ResumeFromRecord = followFrontier(ResumeFromRecord, ResumeFromTime, after, moves);
}

[[maybe_unused]] const bool followingMoves = (addSlotMoveListener(followSameMomentPlaces), true);

}  // namespace
