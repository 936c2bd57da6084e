// For the README's screenshot (scripts/message_box_screenshot.sh with
// --show-notification): a warned "Run File" alarm counting down, as a user
// sees it, closing itself after its countdown. It runs nothing: its file is
// a name that does not exist.
#include <windows.h>

#include <thread>

#include "data_files.h"
#include "platform/clock.h"
#include "program_state.h"
#include "schedule/scheduler_state.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "test_files.h"
#include "ui/dialogs/notification_dialog.h"
#include "util/text.h"
#include "util/version.h"

int showNotificationForScreenshot() {
    resetProgramState();
    TempDirectory tmp("tockwise-shot");
    if (!tmp.ok()) return 1;
    copyText(tmp.program().c_str(), dataLocations.dataDirectory);
    settings.defaultSnoozeIndex = 2;
    if (!openAlarmDatabase(tmp.host() + "sTokAlm.dat",
                           {zeroAlarm(),
                            {.repeatType = RepeatEvery,
                             .time = localNowValue(),
                             .repeatInterval = 1,
                             .text = "Weekly backup of the photo library to the external disk",
                             .target = "C:\\no such folder\\backup.cmd",
                             .action = ActionRunFile,
                             .repeatUnit = UnitWeeks,
                             .warnOrCutoff = 7}})) {
        return 1;
    }
    acquireDatabase();
    scheduler.dueRecord = 1;
    std::thread activate([] {
        Sleep(1500);
        if (HWND box = FindWindowA("#32770", TOCKWISE_TITLE)) SetForegroundWindow(box);
    });
    runNotification();
    activate.join();
    closeFile(recordFile.file);
    return 0;
}
