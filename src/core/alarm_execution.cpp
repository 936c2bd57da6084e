#include "core/alarm_execution.h"

#include "actions/execute_action.h"
#include "actions/media.h"
#include "actions/notification.h"
#include "actions/shutdown.h"
#include "core/commands.h"
#include "platform/media.h"
#include "schedule/alarm_runner.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/notification_dialog.h"

namespace {

constexpr unsigned kTerminateSoundCommand = 2013;

// Timer 15: a notification dialog asked for its alarm in the editor; it opens
// once nobody holds the database. An editor that is already open keeps the
// alarm it shows. The dialog left a "Delete After" alarm in place for the
// editor to save into; unless the editor gave it a new time or another
// repeat, it ends afterwards as the dialog would have ended it.
void onEditFromNotificationTimer() {
    if (DatabaseBusy.load()) return;  // again in 100 ms
    KillTimer(app.mainWindow, EditFromNotificationTimer);
    const HeldSlot edited(notificationEditSlot.take());
    if (edited.gone()) return;
    acquireDatabase();
    const TimeValue due = readAlarmTime(edited);
    releaseDatabase();
    if (!alarmEditor.open) {
        editorTarget.slot = edited;
        openEditor(app.mainWindow);
    }
    acquireDatabase();
    if (!edited.gone() && getStatus(edited) == StatusInUse &&
        readNumber(edited, FieldRepeatType) == RepeatDeleteAfter && readAlarmTime(edited) == due) {
        noteSchedulerWrite(deleteRecord(edited) != 0);
        windowState.listRefreshRequested = true;
    }
    releaseDatabase();
}

}  // namespace

void installAlarmExecution() {
    platformSetMediaParent(app.mainWindow);
    installAlarmRunner({startNotificationThread, executeAction});
}

bool onAlarmExecutionTimer(WPARAM id) {
    switch (id) {
        case ShutdownWarningTimer:
            onShutdownWarningTimer();
            return true;
        case ForcedShutdownTimer:
            onForcedShutdownTimer();
            return true;
        case EditFromNotificationTimer:
            onEditFromNotificationTimer();
            return true;
        default:
            return false;
    }
}

void quickShutdown(int kind) {
    const QuickShutdownQuestion question = quickShutdownQuestion(settings.quickShutdownMode);
    if (question.ask) {
        boxRequest.mode = BoxConfirm;
        boxRequest.line1 = kQuickShutdownLine1;
        boxRequest.line3 = kQuickShutdownLine3;
        boxRequest.autoClose = question.autoCloseSeconds;
        // No owner; closing itself ("Warn") counts as consent.
        if (showMessageBox(nullptr) == BoxSecondButton) return;
    }
    requestShutdown(kind, false);
}

bool onAlarmExecutionCommand(unsigned id) {
    if (id == kTerminateSoundCommand) {
        closeMediaWindow();
        return true;
    }
    int kind = quickShutdownKind(id);
    if (kind < 0) return false;
    quickShutdown(kind);
    return true;
}
