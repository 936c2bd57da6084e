// The real notification dialog in-process: sound repeated every 3 s, the
// warning countdown with ABORT and OK, the snooze copy, the maths test that
// refuses a wrong answer, two dialogs at once, and "Edit Alarm" reaching the
// main window's timer from the dialog's thread.
#include "ui/dialogs/notification_dialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "actions/execute_action.h"
#include "actions/media.h"
#include "actions/notification.h"
#include "actions/shutdown.h"
#include "core/alarm_execution.h"
#include "core/main_window.h"
#include "data_files.h"
#include "platform/clock.h"
#include "power_recorder.h"
#include "program_state.h"
#include "resource.h"
#include "schedule/scheduler_state.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "util/text.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

// Open dialogs of the program's own caption; a notification is the one with
// the slot control, a message box the one with its separator.
std::vector<HWND> dialogsWith(int controlId) {
    return findWindows({GetCurrentProcessId(), "#32770", TOCKWISE_TITLE, controlId, true});
}

std::vector<HWND> notifications() { return dialogsWith(IDC_NOTIFY_SLOT); }

void press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The alarm editor opened by timer 15, once it is shown: the modal loop shows
// it only after WM_INITDIALOG has filled and loaded its controls. Found any
// earlier, it may still be half made, so what a driver reads or selects
// there would be lost to the loading.
HWND findEditor() { return findDialog("Alarm Details"); }

class NotificationDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        ASSERT_TRUE(tmp_.ok());
        copyText(tmp_.program().c_str(), dataLocations.dataDirectory);
        settings.defaultSnoozeIndex = 2;
    }

    void TearDown() override {
        if (app.mainWindow) {
            DestroyWindow(app.mainWindow);
            app.mainWindow = nullptr;
            // Its WM_DESTROY posts WM_QUIT, which would end the next modal loop here.
            MSG quit;
            PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        }
        // Nothing may outlive the test: what is still open ends as its
        // countdown would, without a maths question.
        for (HWND dialog : notifications()) PostMessageA(dialog, WM_TIMER, CloseTimer, 0);
        waitFor([] { return compactionHold == 0; });
        closeFile(recordFile.file);
    }

    void openDatabaseWith(const std::vector<AlarmSpec>& alarms) {
        ASSERT_TRUE(openAlarmDatabase(tmp_.host() + "sTokAlm.dat", alarms));
    }

    // A window of the real main window procedure, installed as the program's
    // main window with the alarm runner and the media window's parent.
    bool createTestMainWindow() {
        app.mainWindow = createMainWindowUnderTest();
        if (app.mainWindow) installAlarmExecution();
        return app.mainWindow != nullptr;
    }

    // As the scheduler does it: scheduler.dueRecord set, DatabaseBusy held and handed over.
    HWND openNotificationFor(int32_t slot) {
        const size_t before = notifications().size();
        acquireDatabase();
        scheduler.dueRecord = slot;
        startNotificationThread();
        // The dialog gives the flag back once it has read its alarm.
        EXPECT_TRUE(waitFor([] { return !DatabaseBusy.load(); }));
        HWND found = nullptr;
        EXPECT_TRUE(waitFor([&] {
            for (HWND d : notifications())
                if (GetDlgItemInt(d, IDC_NOTIFY_SLOT, nullptr, FALSE) == UINT(slot)) found = d;
            return found && notifications().size() > before;
        }));
        return found;
    }

    // OK, then the maths question it asks answered with reply(question).
    void pressOkAndAnswer(HWND dialog,
                          const std::function<std::string(const std::string&)>& reply) {
        press(dialog, IDOK);
        HWND box = nullptr;
        EXPECT_TRUE(waitFor([&] {
            auto boxes = dialogsWith(IDC_BOX_SEPARATOR);
            box = boxes.empty() ? nullptr : boxes[0];
            return box != nullptr;
        }));
        if (!box) return;
        EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
        SetDlgItemTextA(box, IDC_BOX_INPUT, reply(itemText(box, IDC_BOX_LINE1)).c_str());
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_BOX_BUTTON1, BN_CLICKED), 0);
        EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }));
    }

    // Lines of the event log (stamps included).
    int logLines() const {
        auto bytes = readFileBytes(tmp_.host() + "dLog.txt");
        if (!bytes) return 0;
        int lines = 0;
        for (size_t at = bytes->find("Tea time"); at != std::string::npos;
             at = bytes->find("Tea time", at + 1))
            ++lines;
        return lines;
    }

    bool exists(const std::string& name) const {
        return GetFileAttributesA((tmp_.program() + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // A "Run File" alarm of a script that leaves the marker file behind when it runs.
    AlarmSpec runFileAlarm(const std::string& marker, uint32_t warnSeconds) const {
        const std::string script = tmp_.host() + marker + ".cmd";
        EXPECT_TRUE(writeFileBytes(script, "@echo ran> \"" + tmp_.program() + marker + "\"\r\n"));
        return {.repeatType = RepeatJustOnce,
                .text = "Backup",
                .target = programPath(script),
                .action = ActionRunFile,
                .warnOrCutoff = warnSeconds};
    }

    TempDirectory tmp_{"tockwise-notify"};
};

TEST_F(NotificationDialogTest, WaveAlarmShowsItsLinesAndPlaysAgainEveryThreeSeconds) {
    openDatabaseWith({zeroAlarm(),
                      {.repeatType = RepeatEvery,
                       .time = localNowValue() - 2 * kTimeHour - 5 * kTimeMinute,
                       .repeatInterval = 2,
                       .text = "Tea time",
                       .target = "C:\\no such sound.wav",
                       .action = ActionPlayWaveFile,
                       .flags = AlarmFlags::Log,
                       .repeatSound = 1,
                       .repeatUnit = UnitDays}});
    scheduler.state = StartingUp;
    HWND dialog = openNotificationFor(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(compactionHold, 1);
    EXPECT_EQ(itemText(dialog, IDC_NOTIFY_TEXT), "Tea time");
    EXPECT_EQ(itemText(dialog, IDC_NOTIFY_STATUS), "Time has happened");
    EXPECT_EQ(itemText(dialog, IDC_NOTIFY_REPEAT), "Next Repeat: 2 Days");
    // Replayed two hours late: when it was due, and how late it comes.
    const std::string due = itemText(dialog, IDC_NOTIFY_DUE);
    EXPECT_EQ(due.rfind("Due at ", 0), 0u) << due;
    EXPECT_NE(due.find(" (2 Hrs, 5 Mns late)"), std::string::npos) << due;
    EXPECT_EQ(itemText(dialog, IDC_NOTIFY_SNOOZE_LIST), "15 Mn");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_NOTIFY_ABORT)));

    // Played (and logged) at opening, then once more about 3 s later.
    EXPECT_TRUE(waitFor([&] { return logLines() == 1; }, 5000));
    EXPECT_TRUE(waitFor([&] { return logLines() >= 2; }, 15000));

    press(dialog, IDOK);
    ASSERT_TRUE(waitFor([] { return compactionHold == 0; }));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(getStatus(1), StatusInUse);  // a repeating alarm is kept
}

TEST_F(NotificationDialogTest, WarnedRunFileShowsAbortAndRunsOnOkAtOnceButNeverOnAbort) {
    // A countdown longer than any wait here: only OK can have run "ok.txt".
    openDatabaseWith({zeroAlarm(), runFileAlarm("ok.txt", 60), runFileAlarm("abort.txt", 2)});

    HWND warned = openNotificationFor(1);
    ASSERT_NE(warned, nullptr);
    EXPECT_EQ(itemText(warned, IDC_NOTIFY_STATUS), "Run File in progress...");
    EXPECT_TRUE(GetWindowLongA(warned, GWL_EXSTYLE) & WS_EX_TOPMOST) << "in front of every window";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(warned, IDC_NOTIFY_ABORT)));
    EXPECT_FALSE(exists("ok.txt"));
    press(warned, IDOK);
    EXPECT_TRUE(waitFor([&] { return exists("ok.txt"); })) << "OK runs it before the end";
    EXPECT_TRUE(waitFor([&] { return !IsWindow(warned); }));

    HWND aborted = openNotificationFor(2);
    ASSERT_NE(aborted, nullptr);
    press(aborted, IDC_NOTIFY_ABORT);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(aborted); }));
    Sleep(3000);  // past its 2 s countdown
    EXPECT_FALSE(exists("abort.txt"));
}

TEST_F(NotificationDialogTest, CountdownEndRunsTheFileAndClosesTheDialog) {
    openDatabaseWith({zeroAlarm(), runFileAlarm("end.txt", 1)});
    HWND dialog = openNotificationFor(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(waitFor([&] { return exists("end.txt"); }));
}

// A countdown that ends while another thread holds the database waits 3 s,
// drops that expiry and tries again on the next: never runs meanwhile.
TEST_F(NotificationDialogTest, CountdownEndWaitsWhileTheDatabaseIsHeld) {
    openDatabaseWith({zeroAlarm(), runFileAlarm("held.txt", 1)});
    HWND dialog = openNotificationFor(1);
    ASSERT_NE(dialog, nullptr);
    acquireDatabase();
    Sleep(4500);
    EXPECT_FALSE(exists("held.txt"));
    EXPECT_TRUE(IsWindow(dialog));
    releaseDatabase();
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(waitFor([&] { return exists("held.txt"); }));
}

TEST_F(NotificationDialogTest, SnoozeAddsADeleteAfterCopyAndDeleteAfterAlarmsGoOnOk) {
    openDatabaseWith(
        {zeroAlarm(),
         {.repeatType = RepeatEvery, .text = "Stretch", .action = ActionWindowOnly},
         {.repeatType = RepeatDeleteAfter, .text = "Once", .action = ActionWindowOnly}});
    HWND dialog = openNotificationFor(1);
    ASSERT_NE(dialog, nullptr);
    SendDlgItemMessageA(dialog, IDC_NOTIFY_SNOOZE_LIST, CB_SETCURSEL, 0, 0);  // "5 Mn"
    const TimeValue pressed = localNowValue();
    press(dialog, IDC_NOTIFY_SNOOZE);
    ASSERT_TRUE(waitFor([] { return compactionHold == 0; }));

    acquireDatabase();
    EXPECT_EQ(readNumber(1, FieldRepeatType), RepeatEvery);
    const int32_t copy = findStatus(StatusInUse, 3);
    ASSERT_GE(copy, 3);
    EXPECT_EQ(readNumber(copy, FieldRepeatType), RepeatDeleteAfter);
    char text[300];
    EXPECT_STREQ(readText(copy, FieldAlarmText, text, sizeof text), "Stretch");
    const TimeValue due = readAlarmTime(copy);
    EXPECT_GE(due, pressed + 5 * kTimeMinute);
    EXPECT_LT(due, pressed + 5 * kTimeMinute + 5 * kTimeSecond);
    releaseDatabase();

    HWND once = openNotificationFor(2);
    ASSERT_NE(once, nullptr);
    press(once, IDOK);
    ASSERT_TRUE(waitFor([] { return compactionHold == 0; }));
    EXPECT_EQ(getStatus(2), StatusDeleted);
}

TEST_F(NotificationDialogTest, NeuronAlarmRefusesAWrongAnswerAndClosesOnTheRightOne) {
    openDatabaseWith(
        {zeroAlarm(),
         {.text = "Wake up", .action = ActionWindowOnly, .flags = AlarmFlags::Neuron}});
    settings.neuronLevel = 0;
    HWND dialog = openNotificationFor(1);
    ASSERT_NE(dialog, nullptr);

    // Every answer is at least 1, so 0 is always wrong.
    pressOkAndAnswer(dialog, [](const std::string&) { return "0"; });
    Sleep(300);
    EXPECT_TRUE(IsWindow(dialog)) << "a wrong answer keeps the dialog";

    pressOkAndAnswer(dialog, [](const std::string& question) {
        // "a + b" or "s - a", the numbers of the "Easy" level.
        int first = std::atoi(question.c_str());
        size_t sign = question.find_first_of("+-");
        int second = std::atoi(question.c_str() + sign + 1);
        return std::to_string(question[sign] == '+' ? first + second : first - second);
    });
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
}

// OK runs the warned file once; the wrong answers after it and the end of
// the countdown never run it again.
TEST_F(NotificationDialogTest, NeuronWarnedActionRunsOnceWhateverTheAnswers) {
    const std::string script = tmp_.host() + "count.cmd";
    ASSERT_TRUE(writeFileBytes(script, "@echo ran>> \"" + tmp_.program() + "runs.txt\"\r\n"));
    openDatabaseWith({zeroAlarm(),
                      {.repeatType = RepeatJustOnce,
                       .text = "Backup",
                       .target = programPath(script),
                       .action = ActionRunFile,
                       .flags = AlarmFlags::Neuron,
                       .warnOrCutoff = 4}});
    HWND dialog = openNotificationFor(1);
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 2; ++i) pressOkAndAnswer(dialog, [](const std::string&) { return "0"; });
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); })) << "the countdown ends it";
    Sleep(2000);  // time for any further run to write its line
    auto runs = readFileBytes(tmp_.host() + "runs.txt");
    ASSERT_TRUE(runs.has_value());
    EXPECT_EQ(*runs, "ran\r\n");
}

TEST_F(NotificationDialogTest, TwoDialogsAtOnceAreIndependent) {
    openDatabaseWith({zeroAlarm(),
                      {.text = "First", .action = ActionWindowOnly},
                      {.text = "Second", .action = ActionWindowOnly}});
    HWND first = openNotificationFor(1);
    HWND second = openNotificationFor(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(compactionHold, 2);
    EXPECT_EQ(itemText(first, IDC_NOTIFY_TEXT), "First");
    EXPECT_EQ(itemText(second, IDC_NOTIFY_TEXT), "Second");
    EXPECT_NE(GetWindowThreadProcessId(first, nullptr), GetWindowThreadProcessId(second, nullptr));

    press(second, IDOK);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(second); }));
    EXPECT_EQ(compactionHold, 1);
    EXPECT_TRUE(IsWindow(first));
    press(first, IDOK);
    ASSERT_TRUE(waitFor([] { return compactionHold == 0; }));
}

// The shutdown kinds count down as "Shutdown" (or "Reboot"); only the
// recorder linked into this program ever sees the request.
TEST_F(NotificationDialogTest, WarnedLogOffCountsDownAsShutdownAndThenRequestsIt) {
    clearRecordedPowerCalls();
    openDatabaseWith({zeroAlarm(),
                      {.text = "Home time",
                       .action = ActionLogOff,
                       .flags = AlarmFlags::Log,
                       .warnOrCutoff = 1}});
    HWND dialog = openNotificationFor(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(itemText(dialog, IDC_NOTIFY_STATUS), "Shutdown in progress...");
    EXPECT_TRUE(recordedPowerCalls().empty());
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(recordedPowerCalls(),
              (std::vector<std::string>{"EnablePrivilege", "CloseMeLast", "ExitWindows 0"}));
}

TEST_F(NotificationDialogTest, QuickShutdownAsksFirstAndCancelStopsIt) {
    settings.quickShutdownMode = 1;  // "Confirm"
    for (int answer : {IDC_BOX_BUTTON2, IDC_BOX_BUTTON1}) {
        clearRecordedPowerCalls();
        std::thread reply([answer] {
            HWND box = nullptr;
            waitFor([&] {
                auto boxes = dialogsWith(IDC_BOX_SEPARATOR);
                box = boxes.empty() ? nullptr : boxes[0];
                return box != nullptr;
            });
            EXPECT_EQ(itemText(box, IDC_BOX_LINE1), "Shutdown");
            EXPECT_EQ(itemText(box, IDC_BOX_LINE3), "Are you sure that you want to do this?");
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        });
        EXPECT_TRUE(onAlarmExecutionCommand(2041));  // "Reboot"
        reply.join();
        if (answer == IDC_BOX_BUTTON2)
            EXPECT_TRUE(recordedPowerCalls().empty());
        else
            EXPECT_EQ(
                recordedPowerCalls(),
                (std::vector<std::string>{"EnablePrivilege", "CloseMeLast", "ExitWindows 2"}));
    }
}

// "Edit Alarm" arms timer 15 of the main window from the dialog's thread; the
// timer then opens the alarm in the editor on the UI thread.
TEST_F(NotificationDialogTest, EditAlarmOpensTheEditorFromTheMainWindowTimer) {
    ASSERT_TRUE(createTestMainWindow());

    openDatabaseWith({zeroAlarm(), {.text = "Edit me", .action = ActionWindowOnly}});
    HWND dialog = openNotificationFor(1);
    ASSERT_NE(dialog, nullptr);

    // The editor runs modally on this thread: read it and cancel it from another.
    std::string shown;
    std::thread closer([&] {
        HWND editor = findEditor();
        if (!editor) return;
        shown = itemText(editor, IDC_EDIT_TEXT);
        PostMessageA(editor, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    press(dialog, IDC_NOTIFY_EDIT);
    EXPECT_TRUE(waitFor([&] { return !shown.empty(); })) << "timer 15 opened no editor";
    closer.join();
    EXPECT_EQ(shown, "Edit me");
    EXPECT_EQ(editorTarget.slot, 1);
    EXPECT_FALSE(IsWindow(dialog));
}

// The main window deletes the alarm of an open notification and a new alarm
// is given its slot: the dialog's buttons act on nothing, never on the newcomer.
TEST_F(NotificationDialogTest, ButtonsOfADeletedAlarmsDialogLeaveTheSlotsNewAlarmAlone) {
    const int buttons[] = {IDOK, IDC_NOTIFY_SNOOZE, IDC_NOTIFY_EDIT};
    for (int button : buttons) {
        SCOPED_TRACE(button);
        openDatabaseWith({zeroAlarm(), {.text = "Old", .action = ActionWindowOnly}});
        HWND dialog = openNotificationFor(1);
        ASSERT_NE(dialog, nullptr);
        acquireDatabase();
        deleteRecord(1);
        const int32_t newcomer = allocateRecord();
        ASSERT_EQ(newcomer, 1);
        writeNewAlarmDefaults(newcomer, 4242);
        writeNumber(newcomer, FieldRepeatType, RepeatDeleteAfter);
        releaseDatabase();

        press(dialog, button);
        ASSERT_TRUE(waitFor([] { return compactionHold == 0; }));
        EXPECT_EQ(getStatus(1), StatusInUse);
        EXPECT_EQ(readAlarmTime(1), 4242u) << "snoozed";
        EXPECT_EQ(findStatus(StatusInUse, 2), -1) << "copied";
        EXPECT_TRUE(notificationEditSlot.gone());
        closeFile(recordFile.file);
    }
}

// "Edit Alarm" on a "Delete After" alarm (a snoozed reminder): the record
// stays for the editor to save into; left as it was, it goes afterwards.
TEST_F(NotificationDialogTest, EditAlarmKeepsADeleteAfterAlarmForTheEditor) {
    ASSERT_TRUE(createTestMainWindow());
    struct Case {
        const char* name;
        bool changeRepeat;  // the editor saves it as "Just Once"
        uint16_t statusAfter;
    };
    const Case cases[] = {{"cancelled", false, StatusDeleted}, {"saved", true, StatusInUse}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDatabaseWith({zeroAlarm(),
                          {.repeatType = RepeatDeleteAfter,
                           .time = localNowValue(),
                           .text = "Reminder",
                           .action = ActionWindowOnly}});
        HWND dialog = openNotificationFor(1);
        ASSERT_NE(dialog, nullptr);
        uint16_t statusInEditor = 0;
        std::thread closer([&] {
            HWND editor = findEditor();
            if (!editor) return;
            acquireDatabase();
            statusInEditor = getStatus(1);
            releaseDatabase();
            if (c.changeRepeat) {
                SendDlgItemMessageA(editor, IDC_EDIT_REPEAT_TYPE, CB_SETCURSEL, RepeatJustOnce, 0);
                PostMessageA(editor, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);  // Save and Close
            } else {
                PostMessageA(editor, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        });
        press(dialog, IDC_NOTIFY_EDIT);
        EXPECT_TRUE(waitFor([&] { return statusInEditor != 0; })) << "no editor";
        closer.join();
        EXPECT_EQ(statusInEditor, StatusInUse) << "deleted before the editor could save";
        EXPECT_TRUE(waitFor([&] { return !alarmEditor.open && getStatus(1) == c.statusAfter; }));
        closeFile(recordFile.file);
    }
}

// "Play Media" opens its window as a child of the main window; "Terminate
// Sound" (2013) closes it.
TEST_F(NotificationDialogTest, PlayMediaOpensAChildWindowAndTerminateSoundClosesIt) {
    ASSERT_TRUE(createTestMainWindow());
    openDatabaseWith(
        {zeroAlarm(), {.target = tmp_.program() + "no such clip.avi", .action = ActionPlayMedia}});
    executeAction(1);
    ASSERT_TRUE(mediaPlaying());
    HWND media = reinterpret_cast<HWND>(mediaPlayer.window.load());
    EXPECT_EQ(GetParent(media), app.mainWindow);

    SendMessageA(app.mainWindow, WM_COMMAND, 2013, 0);
    EXPECT_FALSE(mediaPlaying());
    EXPECT_EQ(mediaPlayer.length, 0u);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(media); }));
}

// Timer 6 of the main window repeats the last request with EWX_FORCE (4).
TEST_F(NotificationDialogTest, ForcedShutdownTimerRepeatsTheRequestWithForce) {
    ASSERT_TRUE(createTestMainWindow());
    clearRecordedPowerCalls();
    shutdownFlags = kExitLogOff;
    SendMessageA(app.mainWindow, WM_TIMER, ForcedShutdownTimer, 0);
    SendMessageA(app.mainWindow, WM_TIMER, ForcedShutdownTimer, 0);
    EXPECT_EQ(recordedPowerCalls(), (std::vector<std::string>{"ExitWindows 4", "ExitWindows 4"}));
}

}  // namespace
