/*
 * Gathers what a replay did with missed alarms and turns it into one window when the replay ends.
 * A flag and a list, both private to the file, carry the state: beginning raises the flag and
 * empties the list, notes are taken only while it is up, and ending lowers it, sorts by due time
 * and formats the rows. The list is not emptied at the end, so it stays readable until the next
 * replay begins.
 */
#include "schedule/missed_alarms.h"

#include <algorithm>

#include "platform/locale.h"
#include "schedule/alarm_list.h"
#include "util/user_interface.h"

namespace {

bool active;
std::vector<MissedAlarm> collected;

std::string timeAndDate(TimeValue t) {
    CivilTime c{};
    if (!timeToCivil(t, &c)) return "";
    char time[128], date[128];
    platformFormatUserTime(c, time, sizeof time);
    platformFormatShortDate(c, date, sizeof date);
    return std::string(time) + " on " + date;
}

}  // namespace

MissedRow missedRow(const MissedAlarm& a) {
    MissedRow row;
    row.text = a.text;
    row.due = timeAndDate(a.due);
    switch (a.outcome) {
        case MissedOutcome::Ran: {
            char late[128] = "";
            // A handled time not after due counts as 0 instead of wrapping to a huge lateness.
            // Division drops fractions, so 0.9 seconds late also reads "on time".
            const uint64_t seconds = a.handled > a.due ? (a.handled - a.due) / kTimeSecond : 0;
            formatDuration(seconds, true, late, sizeof late);
            row.late = seconds ? late : "on time";
            row.outcome = "Ran";
            break;
        }
        case MissedOutcome::Casual:
            row.outcome = "Passed over: Casual";
            break;
        case MissedOutcome::SaferShutdown:
            row.outcome = "Passed over: Safer Shut";
            break;
        case MissedOutcome::Disabled:
            row.outcome = "Passed over: disabled";
            break;
    }
    return row;
}

void beginMissedReplay() {
    // A resume during the start-up replay goes on with the same summary.
    if (active) return;
    active = true;
    collected.clear();
}

void noteMissedAlarm(const MissedAlarm& alarm) {
    if (!active) return;
    // A passed-over alarm is seen by every scan of the replay: once is enough.
    for (const MissedAlarm& seen : collected)
        if (seen.slot == alarm.slot && seen.due == alarm.due && seen.outcome == alarm.outcome)
            return;
    collected.push_back(alarm);
}

bool missedReplayActive() { return active; }

void endMissedReplay() {
    if (!active) return;
    active = false;
    if (collected.empty()) return;
    // In the order they fell due, as the user lived through them.
    std::stable_sort(collected.begin(), collected.end(),
                     [](const MissedAlarm& a, const MissedAlarm& b) { return a.due < b.due; });
    std::vector<MissedRow> rows;
    for (const MissedAlarm& a : collected) rows.push_back(missedRow(a));
    // These lines hold bare pointers into the strings of rows, so rows must be complete before the
    // first is taken and stay unchanged until the window call returns.
    std::vector<MissedAlarmLine> lines;
    for (const MissedRow& r : rows)
        lines.push_back({r.text.c_str(), r.due.c_str(), r.late.c_str(), r.outcome.c_str()});
    uiShowMissedAlarms(lines.data(), lines.size());
}

const std::vector<MissedAlarm>& missedAlarmsSoFar() { return collected; }
