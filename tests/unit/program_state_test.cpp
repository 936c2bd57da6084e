#include "program_state.h"

#include <gtest/gtest.h>

#include "actions/media.h"
#include "actions/notification.h"
#include "actions/time_sync.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/extra_settings.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/presentation/view_paint_rules.h"
#include "util/error_trace.h"

namespace {

// What one test leaves in a module's state must not reach the next: a slot
// left held would open the editor on it or keep "/r" waiting, a path left
// set would point the next test at the last one's files. Each module's state
// is reset as a whole, so one member changed stands for its struct: a struct
// left out of resetProgramState keeps it.
struct LeftBehind {
    const char* state;
    void (*change)();
    bool (*fresh)();
};

const LeftBehind kLeftBehind[] = {
    {"recordFile", [] { recordFile.capacity = 5; }, [] { return recordFile.capacity == 0; }},
    {"settings", [] { settings.alarmsEnabled = 1; }, [] { return settings.alarmsEnabled == 0; }},
    {"extraSettings", [] { extraSettings.wakeForAlarms = true; },
     [] { return !extraSettings.wakeForAlarms; }},
    {"editorTarget", [] { editorTarget.slot = 3; }, [] { return editorTarget.slot.gone(); }},
    {"notificationEditSlot", [] { notificationEditSlot = 2; },
     [] { return notificationEditSlot.gone(); }},
    {"scheduler", [] { scheduler.dueRecord = 4; }, [] { return scheduler.dueRecord.gone(); }},
    {"uptimeSeconds", [] { uptimeSeconds = UptimeCounter{.lastReading = 500, .wraps = 1}; },
     [] { return uptimeSeconds.lastReading == 0 && uptimeSeconds.wraps == 0; }},
    {"dataLocations", [] { dataLocations.usePerUserFolder = false; },
     [] { return dataLocations.usePerUserFolder; }},
    {"windowState", [] { windowState.stealthState = 2; },
     [] { return windowState.stealthState == 0; }},
    {"mediaPlayer", [] { mediaPlayer.length = 777; }, [] { return mediaPlayer.length == 0; }},
    {"errorTrace", [] { recordError(ErrorNoFreeSlot); }, [] { return errorTrace.codes[0] == 0; }},
    {"timeSync", [] { timeSync.timeoutMs = 300; },
     [] { return timeSync.timeoutMs == kDefaultSyncTimeoutMs; }},
};

TEST(ProgramState, ResetPutsBackWhatATestLeftInEachModulesState) {
    for (const LeftBehind& s : kLeftBehind) s.change();
    resetProgramState();
    for (const LeftBehind& s : kLeftBehind) EXPECT_TRUE(s.fresh()) << s.state;
}

}  // namespace
