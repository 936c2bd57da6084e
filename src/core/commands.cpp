// The main window's command table. Commands run on the UI thread; those that
// write fields take DatabaseBusy for it, since notification dialogs on other
// threads share the record engine's value slots.
#include "core/commands.h"

#include <commctrl.h>

#include <cstring>

#include "actions/time_sync.h"
#include "core/main_window.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/shell.h"
#include "schedule/alarm_list.h"
#include "schedule/alarm_runner.h"
#include "schedule/alarm_scan.h"
#include "schedule/due_handling.h"
#include "schedule/next_occurrence.h"
#include "schedule/scheduler_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/held_slot.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/read_me.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/list_rows.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/menu_rules.h"
#include "ui/presentation/tray.h"
#include "ui/presentation/window_rules.h"
#include "util/error_trace.h"
#include "util/text.h"

namespace {

// Adds an alarm and opens it in the editor. With the window shown, openEditor does the clean-up
// after a cancel; from the tray the same steps are done here, because openEditor would return at
// once if an editor were open.
void addAlarmCommand(HWND window) {
    if (windowState.visible) {
        const int32_t slot = addAlarm();
        if (slot == -1) return;
        editorTarget.slot = slot;
        openEditor(window);
        return;
    }
    // From the tray: the editor runs even while another opener is waiting,
    // and the scan afterwards re-arms what was stopped here.
    uiKillTimer(AlarmTimer);
    const HeldSlot slot(addAlarm());
    if (!slot.gone()) {
        editorTarget.slot = slot;
        runAlarmEditor(window);
        // A cancelled new alarm already has a record, so it has to be deleted again.
        if (editorTarget.mode == CancelledNew) {
            deleteRecord(slot);
        } else {
            windowState.listRefreshRequested = true;
            InvalidateRect(window, nullptr, FALSE);
        }
        // Reset so that this result is not taken for the next alarm's.
        editorTarget.mode = EditExisting;
    }
    // Runs even if no alarm could be added, since the timer was stopped above in either case.
    scanAlarms();
}

void copyAlarmCommand(HWND window) {
    const int32_t source = selectedAlarmOrNote();
    if (source < 0) {
        recordError(ErrorNoAlarm);
        return;
    }
    // The copy is a record of its own and becomes the editor's target, so edits do not reach the
    // source.
    const int32_t copy = copyAlarm(source);
    if (copy == -1) return;
    editorTarget.slot = copy;
    openEditor(window);
}

void deleteAlarmCommand() {
    // Held across the question: meanwhile the alarm may run and be deleted
    // (Delete After) and its slot be given to another alarm (a snooze copy).
    const HeldSlot slot(selectedAlarmOrNote());
    if (slot.gone()) {
        recordError(ErrorNoAlarm);
        return;
    }
    editorTarget.slot = slot;
    // Any answer but the first button, including a closed box, leaves the alarm alone.
    if (uiAsk(BoxConfirm, nullptr, "Confirm?", nullptr, nullptr) != BoxFirstButton) return;
    // The slot is tested again because the question may have stood open for long. It comes before
    // beginUserChange, so leaving here never skips a needed endUserChange.
    if (slot.gone() || !beginUserChange()) return;
    deleteRecord(slot);
    endUserChange();
    windowState.listRefreshRequested = true;
}

void testAlarmCommand() {
    const int32_t slot = selectedAlarmOrNote();
    if (slot < 0) {
        recordError(ErrorNoAlarm);
        return;
    }
    // No due time is compared: the selected alarm's action is handed to the runner at once.
    editorTarget.slot = slot;
    runnerExecuteAction(slot);
}

void gotoAlarmCommand(HWND window) {
    // With no alarms there is nothing to go to, so the command makes the first one instead of
    // asking for a number.
    if (scheduler.alarmCount == 0) {
        const int32_t slot = addAlarm();
        if (slot == -1) {
            recordError(ErrorNoFreeSlot);
            return;
        }
        editorTarget.slot = slot;
        openEditor(window);
        return;
    }
    char input[300] = {};
    if (uiAsk(BoxInput, "Goto", nullptr, input, nullptr) != BoxFirstButton) return;
    int32_t slot = recordAt(static_cast<int32_t>(parseDecimal(input)));
    // A number without a record falls back to the first alarm; the error is noted only if that is
    // missing too.
    if (slot < 0) slot = firstRecord();
    if (slot < 0) {
        recordError(ErrorNoAlarm);
        return;
    }
    editorTarget.slot = slot;
    openEditor(window);
}

void showWindowCommand(HWND window) {
    windowState.visible = true;
    WINDOWPLACEMENT placement;
    // The setting holds the placement as stored bytes, so it is copied into a real structure
    // before its length is read.
    std::memcpy(&placement, settings.mainWindowPlacement, sizeof(placement));
    // A record that never held a placement (length 0) would leave the window hidden.
    if (placement.length != sizeof(placement) || !SetWindowPlacement(window, &placement)) {
        ShowWindow(window, SW_SHOWNORMAL);
    }
    SetForegroundWindow(window);
    // The clock tick does not run while the window is hidden, so it is started again here.
    uiSetTimer(ClockTickTimer, kClockTickMs);
}

void undeleteCommand() {
    const int32_t slot = selectedAlarmOrNote();
    if (slot < 0) return;
    editorTarget.slot = slot;
    if (!beginUserChange()) return;
    // Only the status is written; the alarm comes back with whatever its other fields hold.
    setStatus(slot, StatusInUse);
    endUserChange();
    windowState.listRefreshRequested = true;
}

void toggleAlarmsCommand() {
    // Whether an alarm was armed decides what follows. Switching off with one armed stops the
    // timer and changes the tray text; switching on with none armed scans. In the remaining cases
    // just the setting changes.
    const bool wasArmed = scheduler.alarmArmed;
    // Any value other than 1 counts as off and becomes 1.
    settings.alarmsEnabled = settings.alarmsEnabled == 1 ? 0 : 1;
    if (wasArmed && settings.alarmsEnabled == 0) {
        uiKillTimer(AlarmTimer);
        scheduler.alarmArmed = false;
        trayIcon(NIM_MODIFY, "No alarms set!");
    } else if (!wasArmed && settings.alarmsEnabled == 1) {
        scanAlarms();
    }
}

void testTipAlarmCommand() {
    runnerExecuteAction(scheduler.tipRecord);
    // Blocks the UI thread for half a second, so the window handles no other message in that time.
    Sleep(500);
}

void uptimeCommand() {
    char duration[128] = {};
    // The 64-bit count is in milliseconds and does not wrap after 49.7 days as the 32-bit one
    // does.
    formatDuration(GetTickCount64() / 1000, false, duration, sizeof(duration));
    uiAsk(BoxMessage, "Windows UpTime: ", nullptr, duration, nullptr);
}

void instantAlarmCommand(HWND window, int index) {
    // The alarm's own due time; a pause keeps its own end.
    const HeldSlot slot(addInstantAlarm(localNowValue() + pauseLength(index).span));
    if (!slot.gone()) {
        editorTarget.slot = slot;
        runAlarmEditor(window);
        // Unlike the tray path of addAlarmCommand, the list is refreshed after a cancel as well.
        if (editorTarget.mode == CancelledNew) deleteRecord(slot);
        editorTarget.mode = EditExisting;
        windowState.listRefreshRequested = true;
    }
    scanAlarms();
}

// F5: the rows, the side panel and the painted views read again now.
void refreshViewNow(HWND window) {
    // Set before the tick is sent: SendMessage returns only after the window has handled it, so
    // that tick already finds the request.
    windowState.listRefreshRequested = true;
    SendMessageA(window, WM_TIMER, ClockTickTimer, 0);
    if (settings.currentView == ViewPreview) onPreviewRefreshTimer();
    InvalidateRect(window, nullptr, FALSE);
}

// "Skip Next": the alarm moves on by one occurrence, and the scan re-arms.
void skipNextCommand() {
    const int32_t slot = selectedAlarmOrNote();
    if (slot < 0) return;
    const SkipOutcome outcome = skipNextOccurrenceOf(slot);
    // The two refusals differ: an alarm that cannot skip is explained here, while a failed store
    // leaves without a second message. Neither reaches the scan.
    if (outcome == SkipOutcome::CannotSkip) {
        showStatusNote("Only a repeating alarm can skip its next time");
        return;
    }
    if (outcome == SkipOutcome::NotStored) return;  // said already
    windowState.listRefreshRequested = true;
    scanAlarms();
}

void disableCommand() {
    const int32_t slot = selectedAlarmOrNote();
    if (slot < 0) {
        recordError(ErrorNoAlarm);
        return;
    }
    if (!beginUserChange()) return;
    // Taken inside the user change and released before it ends, because writing a field uses the
    // value slots shared with the notification threads.
    acquireDatabase();
    writeNumber(slot, FieldEnabled, 0);
    releaseDatabase();
    endUserChange();
    windowState.listRefreshRequested = true;
}

}  // namespace

// The caller sets editorTarget.slot first. The editor runs to its end inside this call, so its
// result in editorTarget.mode can be read right after it.
void openEditor(HWND owner) {
    // An open editor keeps its alarm, and the new request is dropped.
    if (alarmEditor.open) return;
    runAlarmEditor(owner);
    // The mode must be read before it is reset on the next line, or a cancelled new alarm would
    // stay in the list.
    if (editorTarget.mode == CancelledNew) deleteRecord(editorTarget.slot);
    editorTarget.mode = EditExisting;
    windowState.listRefreshRequested = true;
    // The editor stopped the alarm timer. A hidden window has no clock tick
    // to rescan on, so scan now.
    if (!windowState.visible) scanAlarms();
}

void editSelectedAlarm(HWND window) {
    const int32_t slot = selectedAlarmOrNote();
    // With nothing selected the command does nothing and notes no error.
    if (slot < 0) return;
    editorTarget.slot = slot;
    openEditor(window);
}

void onCommand(HWND window, WPARAM wParam, LPARAM) {
    // WM_COMMAND packs the control or menu id in the low word and the notification code in the
    // high word; the code matters only for the two lists.
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The two drop-down lists report every change of their own; only a new
    // selection is a command.
    if (id == kViewListId || id == kSideListId) {
        if (code != CBN_SELCHANGE) return;
        if (id == kViewListId) {
            changeView(window);
        } else {
            changeSidePanel();
        }
        return;
    }
    switch (id) {
        case MenuPause:
            // Ignored while a message box is open, as is the uptime command below.
            if (messageBoxes.open.load() == 0) togglePause();
            break;
        case CommandAddAlarm:
        case MenuAddAlarm:
            addAlarmCommand(window);
            break;
        case CommandCopyAlarm:
            copyAlarmCommand(window);
            break;
        case CommandDeleteAlarm:
            deleteAlarmCommand();
            break;
        case CommandTestAlarm:
            testAlarmCommand();
            break;
        case CommandGotoAlarm:
            gotoAlarmCommand(window);
            break;
        case CommandSearchAlarm:
            // The search is expected to leave its find as the editor's target, since openEditor
            // takes no slot.
            if (searchForAlarm(window, window)) openEditor(window);
            break;
        case CommandHelp:
        case MenuReadMe:
            openReadMe();
            break;
        case MenuExit:
            DestroyWindow(window);
            break;
        case MenuShowAlarms:
            showWindowCommand(window);
            break;
        case MenuUndelete:
            undeleteCommand();
            break;
        case MenuDisable:
            disableCommand();
            break;
        case MenuSkipNext:
            skipNextCommand();
            break;
        case MenuTransparent:
            // Passes the opposite of the present state: true when transparency is off.
            setTransparency(window, settings.transparencyOn == 0);
            break;
        case MenuOnTop:
            // The setting is switched first, because setOnTop is given only the window and not the
            // new state.
            settings.alwaysOnTop = settings.alwaysOnTop == 1 ? 0 : 1;
            setOnTop(window);
            break;
        case MenuEdit:
            editSelectedAlarm(window);
            break;
        case MenuColumnsReset:
            resetColumnWidths(window);
            break;
        case MenuColumnsShowAll:
            showAllColumns(window);
            break;
        case MenuRefresh:
            refreshViewNow(window);
            break;
        case CommandSyncClock:
            // The servers are asked on another thread, so a slow one does not hold up the window.
            // Without an alarm, the text for a failure stays empty.
            startTimeSync();
            break;
        case MenuToggleAlarmsContext:
        case MenuToggleAlarms:
            toggleAlarmsCommand();
            break;
        case MenuTestTipAlarm:
            testTipAlarmCommand();
            break;
        case MenuStatus:
            if (messageBoxes.open.load() == 0) uptimeCommand();
            break;
        case MenuAbout:
            showAbout(window);
            break;
        case MenuOptions:
            showOptions();
            break;
        // 2013 and 2040-2043 are the actions' (alarm_execution).
        default:
            // The instant alarms have consecutive ids, and the distance from the first is the
            // index: MenuInstantFirst + 2 gives 2. Any other id that gets here is ignored.
            if (id >= MenuInstantFirst && id < MenuInstantFirst + kInstantCount) {
                instantAlarmCommand(window, id - MenuInstantFirst);
            }
            break;
    }
}
