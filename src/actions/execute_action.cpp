#include "actions/execute_action.h"

#include "actions/action_failure.h"
#include "actions/media.h"
#include "actions/random_draw.h"
#include "actions/shutdown.h"
#include "actions/time_sync.h"
#include "actions/wallpaper.h"
#include "platform/file.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/event_log.h"
#include "storage/record_file.h"
#include "util/text.h"

namespace {

// Private copies of what the action needs, read at its start.
struct ActionCopy {
    uint32_t action;
    char alarmText[kAlarmTextWidth];
    char target[kPathSize];  // a folder grows by the chosen file name
    char runParameters[kRunParametersWidth];
    bool logging;
};

ActionCopy readAction(int32_t slot) {
    ActionCopy copy{};
    copy.action = readNumber(slot, FieldAction);
    readText(slot, FieldAlarmText, copy.alarmText, sizeof copy.alarmText);
    readText(slot, FieldTarget, copy.target, sizeof copy.target);
    readText(slot, FieldRunParameters, copy.runParameters, sizeof copy.runParameters);
    copy.logging = (readNumber(slot, FieldFlags) & AlarmFlags::Log) != 0;
    return copy;
}

const char* randomMask(uint32_t action) { return actionInfo(action).randomMask; }

void reportFailure(const ActionCopy& copy, ActionFailure why, intptr_t shellCode = 0) {
    reportActionFailure(copy.alarmText, copy.action, why, copy.target, randomMask(copy.action),
                        shellCode);
}

void runFile(const ActionCopy& copy, bool reported) {
    intptr_t result = platformShellOpen(copy.target, copy.runParameters);
    if (result <= 32 && !reported) reportFailure(copy, ActionFailure::NotStarted, result);
    if (!copy.logging) return;
    char line[1000];
    copyText(result > 32 ? "" : "Unsuccessfully ", line);
    appendText(line, "Executed ");
    appendText(line, copy.target);
    appendText(line, " -\"");
    appendText(line, copy.alarmText);
    appendText(line, "\"");
    writeLogLine(line);
}

// Runs the action; false when it has already given DatabaseBusy back. A
// failure is reported once: a folder without a match is the reason, not the
// missing file the action then goes on with.
bool run(ActionCopy& copy, bool report) {
    bool reported = !report;
    // With an empty or missing folder the action goes on with the folder itself.
    if (const char* mask = randomMask(copy.action)) {
        if (pickRandomFile(copy.target, sizeof copy.target, mask) == 0) {
            reportFailure(copy, ActionFailure::FolderWithoutMatch);
            reported = true;
        }
    }

    switch (copy.action) {
        case ActionRunFile:
        case ActionRandomFile:
            runFile(copy, reported);
            break;
        case ActionDefaultSound:
            platformBeep();
            if (copy.logging) writeLogLine(copy.alarmText);
            break;
        case ActionWallpaper:
            if (startWallpaperChange(copy.target) && copy.logging) writeLogLine("Wallpaper Change");
            break;
        case ActionPlayWaveFile:
        case ActionRandomWave:
        case ActionWaveOnly:
            // A missing file still sounds: the system plays its own fallback.
            if (!reported && !fileExists(copy.target))
                reportFailure(copy, ActionFailure::FileMissing);
            platformPlaySound(copy.target);
            if (copy.logging) writeLogLine(copy.alarmText);
            break;
        case ActionPlayMedia:
        case ActionMediaWindow:
        case ActionRandomMedia:
            // The media window is a child of the main window: made on a
            // notification dialog's thread, its creation waits for the main
            // thread, which may be waiting for the flag. Everything read from
            // the record is in the copy by now.
            releaseDatabase();
            if (!reported && !fileExists(copy.target)) {
                reportFailure(copy, ActionFailure::FileMissing);
                reported = true;
            }
            if (!startMedia(copy.target) && !reported)
                reportFailure(copy, ActionFailure::MediaNotOpened);
            return false;
        case ActionSyncTime:
            // The synchronisation logs by its own setting, not by the alarm's,
            // and names the alarm if it fails.
            startTimeSync(copy.alarmText);
            break;
        case ActionRemoteShutdown:
        case ActionRemoteRestart:
            remoteShutdown(copy.target, copy.action == ActionRemoteRestart, copy.logging);
            break;
        case ActionShutdown:
        case ActionReboot:
        case ActionLogOff:
        case ActionPowerOff:
            requestShutdown(static_cast<int>(copy.action - ActionShutdown), copy.logging);
            break;
        default:
            // "Window Only", and codes this version does not know: nothing to do.
            break;
    }
    return true;
}

}  // namespace

void executeAction(int32_t slot) {
    acquireDatabase();
    ActionCopy copy = readAction(slot);
    if (run(copy, true)) releaseDatabase();
}

void repeatAction(int32_t slot) {
    acquireDatabase();
    ActionCopy copy = readAction(slot);
    if (run(copy, false)) releaseDatabase();
}
