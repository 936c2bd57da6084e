/*
 * Holds the scheduler's shared results and keeps its same-moment frontiers true when records
 * change slots. A listener registered during static initialization receives the slot moves, reads
 * the alarms now at the frontiers' moments and recomputes the three places from them. Failed
 * background writes end here too, as one balloon per run of failures.
 */
#include "schedule/scheduler_state.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "schedule/alarm_snapshot.h"
#include "storage/data_locations.h"
#include "storage/settings.h"
#include "util/text.h"
#include "util/user_interface.h"

SchedulerResults scheduler;

void resetSchedulerState() { scheduler = SchedulerResults{}; }

void noteSchedulerWrite(bool stored) {
    if (stored || dataLocations.databaseReadOnly) {
        scheduler.unstoredWriteShown = false;
        return;
    }
    if (scheduler.unstoredWriteShown) return;
    scheduler.unstoredWriteShown = true;
    char text[256];
    joinCutPath(text, sizeof text, "", dataLocations.databasePath,
                "\nThe disk may be full or the file may be read-only.");
    uiShowBalloon("The change could not be saved in:", text);
}

int32_t followFrontier(int32_t frontier, TimeValue moment, const AlarmSnapshot& after,
                       const SlotMoves& moves) {
    if (frontier < 0) return frontier;
    int32_t handled = -1, pending = INT32_MAX;
    for (const AlarmEntry& e : after.alarms) {
        if (e.time != moment) continue;
        // The snapshot has the new slots while the frontier is still in the old numbering, so each
        // alarm is traced back to its old slot before comparing.
        if (moves.originOf(e.slot) <= frontier)
            handled = std::max(handled, e.slot);
        else
            pending = std::min(pending, e.slot);
    }
    // With frontier 5, handled alarms moved from slots 2 and 5 to 1 and 3 give 3.
    if (handled >= 0) return handled;
    // No handled alarm is left at this moment: a lowest pending slot of 4 gives 3, so the walk
    // resumes at 4.
    if (pending != INT32_MAX) return std::max(0, pending - 1);
    return frontier;
}

namespace {

// The engine's report: the frontiers follow the alarms they stand for.
void followSameMomentPlaces(const SlotMoves& moves) {
    // Moves entirely above every frontier change nothing below them.
    const int32_t highest = std::max(
        {scheduler.lastExecutedRecord, scheduler.resumeFromRecord, scheduler.replayFrom.record});
    // Either end counts: a move can carry a handled alarm up past a frontier or bring a pending
    // one down below it.
    const bool below =
        std::any_of(moves.moves().begin(), moves.moves().end(),
                    [&](const SlotMove& m) { return m.from <= highest || m.to <= highest; });
    if (!below) return;
    // Only the alarms at the frontiers' moments count here: a snapshot of
    // every alarm cost as much again in fresh memory as reading the file.
    const TimeValue moments[] = {settings.lastScanTime, scheduler.resumeFromTime,
                                 scheduler.replayFrom.time};
    AlarmSnapshot after;
    after.readAt(moments, std::size(moments));
    scheduler.lastExecutedRecord =
        followFrontier(scheduler.lastExecutedRecord, settings.lastScanTime, after, moves);
    scheduler.resumeFromRecord =
        followFrontier(scheduler.resumeFromRecord, scheduler.resumeFromTime, after, moves);
    scheduler.replayFrom.record =
        followFrontier(scheduler.replayFrom.record, scheduler.replayFrom.time, after, moves);
}

// The comma expression registers the listener while this constant is initialized; its value is
// always true.
[[maybe_unused]] const bool followingMoves = (addSlotMoveListener(followSameMomentPlaces), true);

}  // namespace
