/*
 * Puts the global state of the modules back to its starting values between tests. The fake
 * platform goes first, then the storage, scheduler and action state. Whatever a test wants
 * different, such as its own alarm runner, it sets after this call.
 */
#include "program_state.h"

#include "actions/media.h"
#include "actions/notification.h"
#include "actions/shutdown.h"
#include "actions/time_sync.h"
#include "actions/wallpaper.h"
#include "schedule/alarm_runner.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/extra_settings.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/presentation/view_paint_rules.h"
#include "util/error_trace.h"

#ifndef _WIN32
#include "fake_platform.h"
#endif

void resetProgramState() {
#ifndef _WIN32
    // The Windows tests keep the real platform and the window table main installed.
    resetFakePlatform();
#endif
    // Closed before the state is replaced, or the open handle would be lost.
    if (recordFile.file != kNoFile) closeFile(recordFile.file);
    recordFile = RecordFileState{};
    compactionHold = 0;
    DatabaseBusy = false;
    settings = Settings{};
    extraSettings = ExtraSettings{};
    renewState(errorTrace);
    renewState(editorTarget);
    // -1 means no slot, since 0 is a valid one.
    notificationEditSlot = -1;
    uptimeSeconds = UptimeCounter{};

    renewState(dataLocations);

    resetSchedulerState();
    renewState(windowState);
    // An empty runner, so hand-overs from the previous test's runner stop here.
    installAlarmRunner({});

    renewState(mediaPlayer);
    wallpaperBusy = false;
    shutdownFlags = 0;
    renewState(timeSync);
#ifdef _WIN32
    resetWindowState();
#endif
}
