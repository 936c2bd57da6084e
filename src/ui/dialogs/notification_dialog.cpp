#include "ui/dialogs/notification_dialog.h"

#include <atomic>

#include "actions/execute_action.h"
#include "actions/maths_test.h"
#include "actions/media.h"
#include "actions/notification.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/win32/system_library.h"
#include "resource.h"
#include "schedule/scheduler_state.h"
#include "schedule/wake_for_alarms.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/dialogs/message_box.h"

namespace {

// Set when the dialog has taken over DatabaseBusy from the scheduler, so a
// dialog that never opened still gives the flag back.
thread_local bool tookOver;

// OK and the countdown's end run the alarm's action once between them: a
// wrong maths answer keeps the dialog open, but the OK before it has run it.
thread_local bool actionRan;

void runActionOnce(int32_t slot) {
    if (actionRan) return;
    actionRan = true;
    executeAction(slot);
}

// The one piece of per-alarm state: the dialog's alarm, held on its thread
// so that it follows the record, and shown in the dialog's own control. -1
// once the alarm is deleted (from the main window, say): the dialog then acts
// on nothing, never on whatever alarm is given that slot next.
thread_local HeldSlot* dialogSlot;

int32_t slotOf(HWND dialog) {
    const int32_t slot = dialogSlot ? dialogSlot->get() : kSlotGone;
    SetDlgItemInt(dialog, IDC_NOTIFY_SLOT, static_cast<UINT>(slot), TRUE);
    return slot;
}

void openNotification(HWND dialog) {
    const int32_t slot = scheduler.dueRecord;
    if (dialogSlot) dialogSlot->set(slot);
    SetDlgItemInt(dialog, IDC_NOTIFY_SLOT, static_cast<UINT>(slot), TRUE);
    const NotificationAlarm alarm = readNotificationAlarm(slot);
    releaseDatabase();
    tookOver = true;

    const NotificationPlan plan = planNotification(alarm, alarm.schedulerState);
    SetDlgItemTextA(dialog, IDC_NOTIFY_REPEAT, plan.repeatLine);
    SetDlgItemTextA(dialog, IDC_NOTIFY_TEXT, alarm.alarmText);
    char due[160];
    dueLineText(alarm.dueTime, localNowValue(), due, sizeof due);
    SetDlgItemTextA(dialog, IDC_NOTIFY_DUE, due);
    SetDlgItemTextA(dialog, IDC_NOTIFY_STATUS, plan.statusLine);

    for (uint32_t i = 0; i < kSnoozeCount; ++i) {
        SendDlgItemMessageA(dialog, IDC_NOTIFY_SNOOZE_LIST, CB_INSERTSTRING, i,
                            reinterpret_cast<LPARAM>(kDurationNames[i]));
    }
    uint32_t snooze;
    {
        std::lock_guard<std::recursive_mutex> hold(settingsLock);
        snooze = settings.defaultSnoozeIndex;
    }
    SendDlgItemMessageA(dialog, IDC_NOTIFY_SNOOZE_LIST, CB_SETCURSEL,
                        snooze < kSnoozeCount ? snooze : 0, 0);

    if (plan.runAtOpening) executeAction(slot);
    if (plan.repeatSound) SetTimer(dialog, RepeatSoundTimer, kRepeatSoundMs, nullptr);
    if (plan.closeTimer) SetTimer(dialog, CloseTimer, plan.closeTimerMs, nullptr);
    if (plan.showAbort) ShowWindow(GetDlgItem(dialog, IDC_NOTIFY_ABORT), SW_SHOW);
    // The template's system-modal style does not make it topmost everywhere
    // (Wine ignores it), so it is set here: an alarm is never hidden behind
    // another program's window.
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(dialog);
}

void stopTimers(HWND dialog) {
    KillTimer(dialog, RepeatSoundTimer);
    KillTimer(dialog, CloseTimer);
}

void onTimer(HWND dialog, UINT_PTR id) {
    // Held for more than 3 s: drop this expiry; a repeating timer comes again.
    if (!tryAcquireDatabase()) return;
    const int32_t slot = slotOf(dialog);
    const uint32_t action = readNumber(slot, FieldAction);
    releaseDatabase();
    if (slot < 0) {
        // Its alarm was deleted: no sound again, no countdown's action.
        stopTimers(dialog);
        return;
    }

    if (id == RepeatSoundTimer) {
        repeatAction(slot);
    } else if (id == CloseTimer) {
        // The end of a warning or a cut-off; the record stays, whatever its repeat type.
        stopTimers(dialog);
        if (closeTimerRunsAction(action)) runActionOnce(slot);
        EndDialog(dialog, 0);
    }
}

void onButton(HWND dialog, int id) {
    acquireDatabase();
    const int32_t slot = slotOf(dialog);
    if (slot < 0) {
        // Its alarm was deleted: every button just closes.
        releaseDatabase();
        stopTimers(dialog);
        EndDialog(dialog, 0);
        return;
    }
    const uint32_t action = readNumber(slot, FieldAction);
    const uint32_t repeatType = readNumber(slot, FieldRepeatType);
    const bool neuron = (readNumber(slot, FieldFlags) & AlarmFlags::Neuron) != 0;
    releaseDatabase();

    switch (id) {
        case IDOK:
            if (okRunsAction(action)) runActionOnce(slot);
            closeNotification(dialog, slot, repeatType, neuron);
            break;
        case IDC_NOTIFY_ABORT:
            closeNotification(dialog, slot, repeatType, neuron);
            break;
        case IDC_NOTIFY_EDIT:
            // Closed as "Just Once": the editor is about to save into the
            // record; timer 15 ends a "Delete After" one after the editor.
            if (closeNotification(dialog, slot, RepeatJustOnce, neuron)) {
                notificationEditSlot = slot;
                uiSetTimer(EditFromNotificationTimer, kEditFromNotificationMs);
            }
            break;
        case IDC_NOTIFY_SNOOZE: {
            LRESULT index = SendDlgItemMessageA(dialog, IDC_NOTIFY_SNOOZE_LIST, CB_GETCURSEL, 0, 0);
            // Closed as "Just Once": a snoozed alarm is never deleted here.
            if (closeNotification(dialog, slot, RepeatJustOnce, neuron) && beginUserChange()) {
                acquireDatabase();
                snoozeAlarm(index >= 0 ? static_cast<uint32_t>(index) : 0, slot);
                releaseDatabase();
                endUserChange();
            }
            break;
        }
    }
}

INT_PTR CALLBACK notificationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            openNotification(dialog);
            return FALSE;  // the focus stays where SetForegroundWindow left it
        case WM_TIMER:
            onTimer(dialog, wParam);
            return TRUE;
        case WM_COMMAND: {
            // Only presses of the four buttons; Escape (IDCANCEL), the list's
            // notifications and anything else do nothing.
            const int id = LOWORD(wParam);
            if (HIWORD(wParam) == BN_CLICKED &&
                (id == IDOK || id == IDC_NOTIFY_ABORT || id == IDC_NOTIFY_EDIT ||
                 id == IDC_NOTIFY_SNOOZE)) {
                onButton(dialog, id);
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

int32_t mathsTest(HWND owner) {
    uint32_t level;
    {
        std::lock_guard<std::recursive_mutex> hold(settingsLock);
        level = settings.neuronLevel;
    }
    const MathsQuestion question = makeMathsQuestion(level);
    char answer[300] = "";
    boxRequest.mode = BoxInput;
    boxRequest.line1 = question.text;
    boxRequest.line3 = answer;
    showMessageBox(owner);
    return mathsAnswerDifference(answer, question.expected);
}

int closeNotification(HWND dialog, int32_t slot, uint32_t repeatType, bool neuron) {
    if (neuron && mathsTest(dialog) != 0) return 0;
    stopTimers(dialog);
    finishNotifiedAlarm(slot, repeatType);
    EndDialog(dialog, 1);
    return 1;
}

void runNotification() {
    tookOver = false;
    actionRan = false;
    holdAwakeWhileNotified(true);
    HeldSlot slot;
    dialogSlot = &slot;
    ++compactionHold;
    DialogBoxParamA(app.instance, MAKEINTRESOURCEA(IDD_NOTIFICATION), nullptr, notificationProc, 0);
    --compactionHold;
    dialogSlot = nullptr;
    // A dialog that could not be created never read its alarm: the flag the
    // scheduler handed over must not stay taken for ever.
    if (!tookOver) releaseDatabase();
    closeMediaWindow();
    // The apartment a "Run File" of this alarm may have needed.
    comThreadEnd();
    // The dialog thread may not arm the main window's timers itself.
    if (app.mainWindow) PostMessageA(app.mainWindow, kRescanRequest, 0, 0);
    holdAwakeWhileNotified(false);
    --notificationsOpen;
}

std::atomic<int> notificationsOpen{0};

bool startNotificationThread() {
    // Counted from here, so nothing sees a gap before the thread is up.
    ++notificationsOpen;
    if (platformStartThread(runNotification)) return true;
    --notificationsOpen;
    return false;
}
