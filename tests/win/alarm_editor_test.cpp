// The real alarm editor in-process: the controls each action and repeat type
// shows, the day buttons, loading and saving, navigation with wrap-around,
// delete, Cancel on a new alarm, and the toolbar of an instant alarm.
#include "ui/dialogs/alarm_editor.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <atomic>
#include <string>
#include <thread>

#include "data_files.h"
#include "platform/clock.h"
#include "program_state.h"
#include "resource.h"
#include "schedule/alarm_scan.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/message_box.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

// Types the text into the input line of the search box once it shows, and
// presses its first button.
void typeIntoInputBox(const char* input) {
    HWND box = nullptr;
    if (!waitFor([&] {
            box = FindWindowA("#32770", TOCKWISE_TITLE);
            return box && IsWindowVisible(GetDlgItem(box, IDC_BOX_INPUT));
        }))
        return;
    SendDlgItemMessageA(box, IDC_BOX_INPUT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(input));
    PostMessageA(box, WM_COMMAND, IDC_BOX_BUTTON1, 0);
}

// Answers the next message box of this process with one of its buttons.
class BoxAnswer {
  public:
    explicit BoxAnswer(int button) {
        worker_ = std::thread([this, button] {
            HWND box = nullptr;
            waitFor([&] { return done_ || (box = findBox()) != nullptr; });
            if (box) PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        });
    }
    ~BoxAnswer() {
        done_ = true;
        worker_.join();
    }

  private:
    static HWND findBox() {
        HWND found = nullptr;
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                char className[16] = {};
                GetClassNameA(window, className, sizeof className);
                if (std::string(className) == "#32770" && IsWindowVisible(window) &&
                    GetDlgItem(window, IDC_BOX_SEPARATOR)) {
                    *reinterpret_cast<HWND*>(param) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    std::atomic<bool> done_{false};
    std::thread worker_;
};

class AlarmEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        applyDefaults();
        alarmEditor.templateEditing = false;
        ASSERT_TRUE(tmp_.ok());
        copyText(tmp_.program().c_str(), dataLocations.dataDirectory);
        copyText(tmp_.program().c_str(), dataLocations.programDirectory);
    }

    void TearDown() override {
        if (IsWindow(dlg_)) DestroyWindow(dlg_);
        closeFile(recordFile.file);
    }

    void openWith(const std::vector<AlarmSpec>& alarms) {
        ASSERT_TRUE(openAlarmDatabase(tmp_.host() + "sTokAlm.dat", alarms));
    }

    void open(int32_t slot, EditorMode mode = EditExisting) {
        editorTarget.slot = slot;
        editorTarget.mode = mode;
        dlg_ = createAlarmEditor(nullptr);
        ASSERT_NE(dlg_, nullptr);
        toolbar_ = FindWindowExA(dlg_, nullptr, TOOLBARCLASSNAMEA, nullptr);
        status_ = FindWindowExA(dlg_, nullptr, STATUSCLASSNAMEA, nullptr);
        ASSERT_NE(toolbar_, nullptr);
    }

    void command(int id) { SendMessageA(dlg_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void choose(int listId, int index) {
        SendDlgItemMessageA(dlg_, listId, CB_SETCURSEL, index, 0);
        SendMessageA(dlg_, WM_COMMAND, MAKEWPARAM(listId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg_, listId)));
    }
    bool visible(int id) const { return IsWindowVisible(GetDlgItem(dlg_, id)) != FALSE; }
    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(dlg_, id)) != FALSE; }
    bool ticked(int id) const { return IsDlgButtonChecked(dlg_, id) == BST_CHECKED; }
    std::string text(int id) const { return itemText(dlg_, id); }
    std::string status(int part) const {
        char buffer[128] = {};
        SendMessageA(status_, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    std::string alarmText(int32_t slot) const {
        char buffer[300];
        return readText(slot, FieldAlarmText, buffer, sizeof buffer);
    }

    // The editor's "Search for Alarm" with the text typed into its box; the
    // navigator it starts targets the editor.
    void searchFor(const char* input) {
        std::thread typist([input] { typeIntoInputBox(input); });
        command(11);
        typist.join();
    }
    // Higher in the z-order: found walking up from below.
    static bool inFrontOf(HWND window, HWND below) {
        for (HWND w = GetWindow(below, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
            if (w == window) return true;
        return false;
    }
    // The navigator's own thread ends with its first button.
    void closeNavigator() {
        if (HWND box = findDialog(TOCKWISE_TITLE))
            PostMessageA(box, WM_COMMAND, IDC_BOX_BUTTON1, 0);
        EXPECT_TRUE(waitFor([] { return messageBoxes.open.load() == 0; })) << "navigator left open";
    }

    HWND dlg_ = nullptr, toolbar_ = nullptr, status_ = nullptr;
    TempDirectory tmp_{"tockwise-editor"};
};

TEST_F(AlarmEditorTest, ControlsFollowTheChosenAction) {
    openWith({{.text = "Wake"}});
    open(0);
    ShowWindow(dlg_, SW_SHOW);
    ASSERT_TRUE(visible(IDC_EDIT_REPEAT_SOUND));

    choose(IDC_EDIT_ACTION, ActionRemoteShutdown);
    EXPECT_TRUE(visible(IDC_EDIT_TARGET));
    EXPECT_EQ(text(IDC_EDIT_TARGET_LABEL), "Name");
    EXPECT_FALSE(visible(IDC_EDIT_CHANGE));
    EXPECT_EQ(text(IDC_EDIT_TIMING_GROUP), "Warn");
    EXPECT_FALSE(visible(IDC_EDIT_REPEAT_SOUND));
    EXPECT_FALSE(visible(IDC_EDIT_PARAMETERS));

    choose(IDC_EDIT_ACTION, ActionWallpaper);
    EXPECT_EQ(text(IDC_EDIT_TARGET_LABEL), "Folder");
    EXPECT_TRUE(visible(IDC_EDIT_CHANGE));
    EXPECT_FALSE(visible(IDC_EDIT_TIMING_GROUP));
    EXPECT_FALSE(visible(IDC_EDIT_USE));
    EXPECT_FALSE(visible(IDC_EDIT_VALUE));
    EXPECT_FALSE(visible(IDC_EDIT_REPEAT_SOUND));

    choose(IDC_EDIT_ACTION, ActionRunFile);
    EXPECT_TRUE(visible(IDC_EDIT_PARAMETERS));
    EXPECT_EQ(text(IDC_EDIT_TARGET_LABEL), "File");

    // "Use" puts 10 into the value and enables it; clearing it puts 0.
    CheckDlgButton(dlg_, IDC_EDIT_USE, BST_CHECKED);
    command(IDC_EDIT_USE);
    EXPECT_EQ(text(IDC_EDIT_VALUE), "10");
    EXPECT_TRUE(enabled(IDC_EDIT_VALUE));
    EXPECT_TRUE(visible(IDC_EDIT_NEURON)) << "a warned action with a warning";
    CheckDlgButton(dlg_, IDC_EDIT_USE, BST_UNCHECKED);
    command(IDC_EDIT_USE);
    EXPECT_EQ(text(IDC_EDIT_VALUE), "0");
    EXPECT_FALSE(enabled(IDC_EDIT_VALUE));
    EXPECT_FALSE(visible(IDC_EDIT_NEURON));
}

TEST_F(AlarmEditorTest, RepeatTypesAndDayButtons) {
    openWith({{.weekDays = {1, 0, 0, 0, 0, 0, 1}}});
    open(0);
    ShowWindow(dlg_, SW_SHOW);

    choose(IDC_EDIT_REPEAT_TYPE, RepeatSetOnBoot);
    EXPECT_FALSE(enabled(IDC_EDIT_TIME));
    EXPECT_FALSE(enabled(IDC_EDIT_DATE));
    EXPECT_TRUE(visible(IDC_EDIT_INTERVAL));
    EXPECT_TRUE(visible(IDC_EDIT_UNIT));
    EXPECT_FALSE(visible(IDC_EDIT_SUNDAY));

    choose(IDC_EDIT_REPEAT_TYPE, RepeatSelectedDays);
    EXPECT_TRUE(enabled(IDC_EDIT_TIME));
    EXPECT_FALSE(visible(IDC_EDIT_INTERVAL));
    EXPECT_FALSE(visible(IDC_EDIT_UNIT));
    for (int id = IDC_EDIT_ALL_DAYS; id <= IDC_EDIT_SATURDAY; ++id) EXPECT_TRUE(visible(id)) << id;

    command(IDC_EDIT_WORK_DAYS);
    std::string days;
    for (int d = 0; d < 7; ++d) days += ticked(IDC_EDIT_SUNDAY + d) ? '1' : '0';
    EXPECT_EQ(days, "0111110");
    command(IDC_EDIT_ALL_DAYS);
    for (int d = 0; d < 7; ++d) EXPECT_TRUE(ticked(IDC_EDIT_SUNDAY + d));
    command(IDC_EDIT_NO_DAYS);
    for (int d = 0; d < 7; ++d) EXPECT_FALSE(ticked(IDC_EDIT_SUNDAY + d));
}

// The day boxes are made when a "Selected Days" alarm is first shown. Until
// then the days loaded are kept and saved as they are; once made, the boxes
// hold them, sit where the other controls of their row do and follow the
// repeat type (or the interval group, once made) in tab order.
TEST_F(AlarmEditorTest, DayBoxesAreMadeWhenFirstShownAndKeepTheDaysUntilThen) {
    openWith({{.repeatType = RepeatJustOnce, .weekDays = {0, 1, 0, 1, 0, 0, 0}},
              {.repeatType = RepeatSelectedDays, .weekDays = {1, 0, 0, 0, 0, 0, 1}}});
    open(0);
    EXPECT_EQ(GetDlgItem(dlg_, IDC_EDIT_SUNDAY), nullptr) << "not needed by a one-time alarm";
    command(9);  // Next: saves the first alarm, shows the second
    EXPECT_EQ(readNumber(0, weekDayField(1)), 1u);
    EXPECT_EQ(readNumber(0, weekDayField(3)), 1u);
    EXPECT_EQ(readNumber(0, weekDayField(0)), 0u);
    ASSERT_NE(GetDlgItem(dlg_, IDC_EDIT_SUNDAY), nullptr);
    std::string days;
    for (int d = 0; d < 7; ++d) days += ticked(IDC_EDIT_SUNDAY + d) ? '1' : '0';
    EXPECT_EQ(days, "1000001");
    EXPECT_EQ(text(IDC_EDIT_SUNDAY + 2), "Tue");
    EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_EDIT_ALL_DAYS, WM_GETFONT, 0, 0),
              SendMessageA(dlg_, WM_GETFONT, 0, 0));

    RECT expected{92, 99, 118, 109}, box{};
    MapDialogRect(dlg_, &expected);
    GetWindowRect(GetDlgItem(dlg_, IDC_EDIT_SUNDAY), &box);
    MapWindowPoints(nullptr, dlg_, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, expected.left);
    EXPECT_EQ(box.top, expected.top);
    EXPECT_EQ(box.right, expected.right);
    EXPECT_EQ(GetWindow(GetDlgItem(dlg_, IDC_EDIT_REPEAT_TYPE), GW_HWNDNEXT),
              GetDlgItem(dlg_, IDC_EDIT_SUNDAY))
        << "the interval group, not yet made, would come between";
    EXPECT_EQ(GetWindow(GetDlgItem(dlg_, IDC_EDIT_NO_DAYS), GW_HWNDNEXT),
              GetDlgItem(dlg_, IDC_EDIT_TIMING_GROUP));

    command(9);  // back to the first: its boxes now show its days, hidden
    days.clear();
    for (int d = 0; d < 7; ++d) days += ticked(IDC_EDIT_SUNDAY + d) ? '1' : '0';
    EXPECT_EQ(days, "0101000");
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg_, IDC_EDIT_SUNDAY), GWL_STYLE) & WS_VISIBLE, 0);
}

// The interval group (box, up-down, unit list) is made when an alarm that
// repeats at an interval is first shown. Until then the interval and unit
// loaded are kept and saved as they are; once made, the group holds them,
// sits where the template placed it, follows the repeat type in tab order
// and the up-down steps its box.
TEST_F(AlarmEditorTest, IntervalGroupIsMadeWhenFirstShownAndKeepsTheValuesUntilThen) {
    openWith({{.repeatType = RepeatJustOnce, .repeatInterval = 7, .repeatUnit = UnitHours},
              {.repeatType = RepeatEvery, .repeatInterval = 5, .repeatUnit = UnitWeeks},
              {.repeatType = RepeatEvery, .repeatUnit = 9}});
    open(0);
    ShowWindow(dlg_, SW_SHOW);
    EXPECT_EQ(GetDlgItem(dlg_, IDC_EDIT_UNIT), nullptr) << "not needed by a one-time alarm";
    command(9);  // Next: saves the first alarm, shows the second
    EXPECT_EQ(readNumber(0, FieldRepeatInterval), 7u);
    EXPECT_EQ(readNumber(0, FieldRepeatUnit), UnitHours);
    ASSERT_NE(GetDlgItem(dlg_, IDC_EDIT_UNIT), nullptr);
    EXPECT_TRUE(visible(IDC_EDIT_INTERVAL));
    EXPECT_EQ(text(IDC_EDIT_INTERVAL), "5");
    EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_EDIT_UNIT, CB_GETCOUNT, 0, 0),
              static_cast<LRESULT>(kRepeatUnitCount));
    EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_EDIT_UNIT, CB_GETCURSEL, 0, 0), UnitWeeks);
    EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_EDIT_UNIT, WM_GETFONT, 0, 0),
              SendMessageA(dlg_, WM_GETFONT, 0, 0));

    RECT expected{92, 98, 132, 111}, box{}, spinPlace{};
    MapDialogRect(dlg_, &expected);
    HWND spin = GetDlgItem(dlg_, IDC_EDIT_INTERVAL_SPIN);
    GetWindowRect(GetDlgItem(dlg_, IDC_EDIT_INTERVAL), &box);
    GetWindowRect(spin, &spinPlace);
    MapWindowPoints(nullptr, dlg_, reinterpret_cast<POINT*>(&box), 2);
    MapWindowPoints(nullptr, dlg_, reinterpret_cast<POINT*>(&spinPlace), 2);
    EXPECT_EQ(box.left, expected.left);
    EXPECT_EQ(box.top, expected.top);
    EXPECT_LT(spinPlace.left, box.right) << "the up-down sits against its box";
    EXPECT_LE(spinPlace.right, expected.right);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)),
              GetDlgItem(dlg_, IDC_EDIT_INTERVAL));
    SendMessageA(spin, UDM_SETPOS32, 0, 12);
    EXPECT_EQ(text(IDC_EDIT_INTERVAL), "12");
    EXPECT_EQ(GetWindow(GetDlgItem(dlg_, IDC_EDIT_REPEAT_TYPE), GW_HWNDNEXT),
              GetDlgItem(dlg_, IDC_EDIT_INTERVAL));
    EXPECT_EQ(GetWindow(GetDlgItem(dlg_, IDC_EDIT_INTERVAL), GW_HWNDNEXT), spin);
    EXPECT_EQ(GetWindow(spin, GW_HWNDNEXT), GetDlgItem(dlg_, IDC_EDIT_UNIT));
    EXPECT_EQ(GetWindow(GetDlgItem(dlg_, IDC_EDIT_UNIT), GW_HWNDNEXT),
              GetDlgItem(dlg_, IDC_EDIT_TIMING_GROUP));

    command(9);  // a unit past the list: no choice shown, none kept from before
    EXPECT_EQ(readNumber(1, FieldRepeatInterval), 12u);
    EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_EDIT_UNIT, CB_GETCURSEL, 0, 0), CB_ERR);
    command(9);  // back to the first: the group shows its values, hidden
    EXPECT_EQ(readNumber(2, FieldRepeatUnit), UnitSeconds) << "saved as an unchosen list reads";
    EXPECT_EQ(text(IDC_EDIT_INTERVAL), "7");
    EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_EDIT_UNIT, CB_GETCURSEL, 0, 0), UnitHours);
    EXPECT_FALSE(visible(IDC_EDIT_UNIT));
}

// Made in either order, the two groups keep the template's tab order: the
// interval group, then the day boxes.
TEST_F(AlarmEditorTest, LateGroupsKeepTheirTabOrderInEitherOrder) {
    openWith({{.repeatType = RepeatSelectedDays, .weekDays = {1, 0, 0, 0, 0, 0, 0}},
              {.repeatType = RepeatEvery, .text = "every"}});
    open(0);
    ASSERT_EQ(GetDlgItem(dlg_, IDC_EDIT_UNIT), nullptr);
    command(9);
    ASSERT_EQ(text(IDC_EDIT_TEXT), "every");
    EXPECT_EQ(GetWindow(GetDlgItem(dlg_, IDC_EDIT_UNIT), GW_HWNDNEXT),
              GetDlgItem(dlg_, IDC_EDIT_SUNDAY));
    EXPECT_EQ(GetWindow(GetDlgItem(dlg_, IDC_EDIT_REPEAT_TYPE), GW_HWNDNEXT),
              GetDlgItem(dlg_, IDC_EDIT_INTERVAL));
}

// The auto-text entries go to their lists in file order, both lists usable
// once filled (their drawing is off only while they are filled).
TEST_F(AlarmEditorTest, AutoTextEntriesFillTheTextAndFileLists) {
    ASSERT_TRUE(writeFileBytes(tmp_.host() + "TokAuto.txt",
                               "Tea time\rBed time\r*files\rC:\\a.wav\r*texts\rLunch\r"));
    openWith({{.text = "one"}});
    open(0);
    auto entries = [this](int id) {
        std::string all;
        const LRESULT count = SendDlgItemMessageA(dlg_, id, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char entry[64] = {};
            SendDlgItemMessageA(dlg_, id, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(entry));
            all += std::string(all.empty() ? "" : "|") + entry;
        }
        return all;
    };
    EXPECT_EQ(entries(IDC_EDIT_TEXT), "Tea time|Bed time|Lunch");
    EXPECT_EQ(entries(IDC_EDIT_TARGET), "C:\\a.wav");
    EXPECT_EQ(entries(IDC_EDIT_ACTION).substr(0, 14), "Play Wave File");
    EXPECT_EQ(text(IDC_EDIT_TEXT), "one");
}

TEST_F(AlarmEditorTest, LoadsAndSavesEveryField) {
    TimeValue at;
    ASSERT_TRUE(civilToTime({2026, 12, 0, 24, 7, 30, 0, 0}, &at));
    openWith({{.repeatType = RepeatEvery,
               .time = at,
               .repeatInterval = 3,
               .text = "Tea",
               .target = "C:\\bell.wav",
               .action = ActionPlayWaveFile,
               .flags = 10,
               .repeatUnit = UnitHours,
               .warnOrCutoff = 5}});
    open(0);
    EXPECT_TRUE(ticked(IDC_EDIT_LOG));
    EXPECT_TRUE(ticked(IDC_EDIT_SUBTLE));
    EXPECT_FALSE(ticked(IDC_EDIT_NEURON));
    EXPECT_FALSE(ticked(IDC_EDIT_CASUAL));
    EXPECT_TRUE(ticked(IDC_EDIT_USE));
    EXPECT_EQ(text(IDC_EDIT_INTERVAL), "3");
    EXPECT_EQ(text(IDC_EDIT_TEXT), "Tea");
    EXPECT_EQ(status(0), "Alarm 1 of 1");
    EXPECT_EQ(status(1), "Alarm On");

    SetDlgItemTextA(dlg_, IDC_EDIT_INTERVAL, "");
    SetDlgItemTextA(dlg_, IDC_EDIT_TEXT, std::string(320, 'x').c_str());
    CheckDlgButton(dlg_, IDC_EDIT_CASUAL, BST_CHECKED);
    command(1);  // Save and Close
    EXPECT_FALSE(IsWindow(dlg_));
    EXPECT_FALSE(alarmEditor.open);
    EXPECT_EQ(readNumber(0, FieldRepeatInterval), 1u) << "an empty interval is stored as 1";
    EXPECT_EQ(readNumber(0, FieldFlags), 11u);
    EXPECT_EQ(readNumber(0, FieldRepeatUnit), UnitHours);
    EXPECT_EQ(readNumber(0, FieldWarnOrCutoff), 5u);
    EXPECT_EQ(readAlarmTime(0), at);
    EXPECT_EQ(alarmText(0).size(), 298u) << "texts are cut at 298 characters";
    EXPECT_EQ(editorTarget.mode, EditExisting);
}

// The interval box holds what is typed to the up-down's range; a stored
// value beyond it is only shown, and browsing past it writes it back unchanged.
TEST_F(AlarmEditorTest, IntervalCapAppliesOnlyToATypedValue) {
    openWith({{.repeatType = RepeatEvery, .repeatInterval = 40000, .text = "one"},
              {.repeatType = RepeatEvery, .repeatInterval = 5, .text = "two"}});
    open(0);
    EXPECT_EQ(text(IDC_EDIT_INTERVAL), "40000");
    command(9);  // Next: saves the alarm shown
    command(8);
    ASSERT_EQ(editorTarget.slot, 0);
    EXPECT_EQ(readNumber(0, FieldRepeatInterval), 40000u);
    command(9);
    SetDlgItemTextA(dlg_, IDC_EDIT_INTERVAL, "50000");
    command(8);
    EXPECT_EQ(readNumber(1, FieldRepeatInterval), 32767u);
}

// The toolbar images are one list shared by every editor opened: closing an
// editor leaves it whole for the next, which takes it again.
TEST_F(AlarmEditorTest, EachOpeningTakesTheSameWholeToolbarImages) {
    openWith({{.text = "one"}});
    open(0);
    const auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar_, TB_GETIMAGELIST, 0, 0));
    ASSERT_NE(images, nullptr);
    const int count = ImageList_GetImageCount(images);
    EXPECT_GE(count, 12) << "every button's image";
    DestroyWindow(dlg_);
    open(0);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar_, TB_GETIMAGELIST, 0, 0)), images);
    EXPECT_EQ(ImageList_GetImageCount(images), count);
    TBBUTTON button{};
    ASSERT_TRUE(SendMessageA(toolbar_, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)));
    EXPECT_GE(button.iBitmap, 0);
    EXPECT_LT(button.iBitmap, count);
}

TEST_F(AlarmEditorTest, NextAndPreviousWrapAndTheToggleFollowsTheAlarm) {
    openWith({{.text = "one"}, {.enabled = 0, .text = "two"}, {.text = "three"}});
    open(2);
    command(9);  // Next on the last alarm
    EXPECT_EQ(editorTarget.slot, 0);
    EXPECT_EQ(text(IDC_EDIT_TEXT), "one");
    command(8);  // Previous on the first
    EXPECT_EQ(editorTarget.slot, 2);
    command(8);
    EXPECT_EQ(editorTarget.slot, 1);
    EXPECT_EQ(status(1), "Alarm Off");
    EXPECT_FALSE(SendMessageA(toolbar_, TB_ISBUTTONCHECKED, 3, 0));
    EXPECT_EQ(status(0), "Alarm 2 of 3");
}

// The ordinal and the count take only the alarms in use: a deleted slot
// before the alarm and one after it count for neither.
TEST_F(AlarmEditorTest, StatusBarCountsOnlyTheAlarmsInUse) {
    openWith({{.text = "one"}, {.text = "two"}, {.text = "three"}, {.text = "four"}});
    deleteRecord(0);
    deleteRecord(3);
    open(2);
    EXPECT_EQ(text(IDC_EDIT_TEXT), "three");
    EXPECT_EQ(status(0), "Alarm 2 of 2");
    command(8);  // Previous
    EXPECT_EQ(status(0), "Alarm 1 of 2");
}

// After a scan the editor takes the count from it while no write since can
// have changed which slots are in use; Copy, Delete and Add change them, a
// save does not, and each count shown is the file's.
TEST_F(AlarmEditorTest, StatusBarCountAfterAScanFollowsEveryChange) {
    const TimeValue later = localNowValue() + kTimeDay;
    openWith({{.time = later, .text = "one"},
              {.status = StatusDeleted, .time = later, .text = "gone"},
              {.time = later, .text = "two"},
              {.time = later, .text = "three"}});
    settings.alarmsEnabled = 1;
    ASSERT_NE(scanAlarms(), kScanBusy);
    open(2);
    EXPECT_EQ(status(0), "Alarm 2 of 3");
    command(9);  // Next: a save, then the count as the scan left it
    EXPECT_EQ(status(0), "Alarm 3 of 3");
    command(5);  // Copy into the deleted slot
    ASSERT_EQ(editorTarget.slot, 1);
    EXPECT_EQ(status(0), "Alarm 2 of 4");
    {
        BoxAnswer yes(IDC_BOX_BUTTON1);
        command(6);  // Delete: the alarm before it is shown
    }
    EXPECT_EQ(status(0), "Alarm 1 of 3");
    command(4);  // Add
    EXPECT_EQ(getStatus(editorTarget.slot), StatusInUse);
    EXPECT_EQ(status(0), "Alarm 2 of 4");
}

TEST_F(AlarmEditorTest, DeleteShowsTheAlarmBeforeAndClosesAfterTheLast) {
    openWith({{.text = "one"}, {.text = "two"}, {.text = "three"}});
    open(2);
    {
        BoxAnswer yes(IDC_BOX_BUTTON1);
        command(6);
    }
    EXPECT_EQ(getStatus(2), StatusDeleted);
    EXPECT_EQ(editorTarget.slot, 1) << "the alarm before the deleted one";
    {
        BoxAnswer yes(IDC_BOX_BUTTON1);
        command(6);
    }
    EXPECT_EQ(editorTarget.slot, 0);
    {
        BoxAnswer no(IDC_BOX_BUTTON2);
        command(6);
    }
    EXPECT_EQ(getStatus(0), StatusInUse) << "declined";
    {
        BoxAnswer yes(IDC_BOX_BUTTON1);
        command(6);
    }
    EXPECT_EQ(getStatus(0), StatusDeleted);
    EXPECT_FALSE(IsWindow(dlg_)) << "deleting the only alarm closes the editor";
}

TEST_F(AlarmEditorTest, CancelOnANewAlarmDeletesItUnlessItWasSavedOnce) {
    openWith({{.text = "old"}});
    int32_t slot = addAlarm();
    ASSERT_EQ(editorTarget.mode, NewBlank);
    open(slot, editorTarget.mode);
    EXPECT_TRUE(ticked(IDC_EDIT_REPEAT_SOUND)) << "the new-alarm defaults";
    choose(IDC_EDIT_REPEAT_TYPE, RepeatEvery);
    EXPECT_EQ(text(IDC_EDIT_INTERVAL), "10");
    EXPECT_EQ(SendDlgItemMessageA(dlg_, IDC_EDIT_UNIT, CB_GETCURSEL, 0, 0), UnitSeconds);
    command(2);
    EXPECT_EQ(editorTarget.mode, CancelledNew);

    slot = addAlarm();
    open(slot, editorTarget.mode);
    command(9);  // saves the new alarm and moves on
    command(2);
    EXPECT_EQ(editorTarget.mode, EditExisting);
    EXPECT_EQ(getStatus(slot), StatusInUse);
}

TEST_F(AlarmEditorTest, DeletingANewAlarmThenCancellingKeepsTheAlarmShown) {
    openWith({{.text = "keep"}});
    const int32_t slot = addAlarm();
    open(slot, editorTarget.mode);
    {
        BoxAnswer yes(IDC_BOX_BUTTON1);
        command(6);
    }
    ASSERT_EQ(editorTarget.slot, 0);
    command(2);
    EXPECT_EQ(editorTarget.mode, EditExisting) << "Cancel must not delete the alarm shown now";
}

TEST_F(AlarmEditorTest, CopyIsFilledAtOnceAndCancelRemovesIt) {
    openWith({{.text = "source"}, {.status = StatusDeleted, .text = "stale"}});
    open(0);
    command(5);
    ASSERT_EQ(editorTarget.slot, 1) << "the deleted slot is reused";
    EXPECT_EQ(alarmText(1), "source");
    EXPECT_EQ(status(0), "Alarm 2 of 2");
    command(2);
    EXPECT_EQ(editorTarget.mode, CancelledNew);
}

// The editor's Copy when the allocation compacts (60 slots, ten of them
// deleted before the alarm): the copy is of the alarm shown, and it exists.
TEST_F(AlarmEditorTest, CopyWhenTheAllocationCompactsCopiesTheAlarmShown) {
    std::vector<AlarmSpec> alarms;
    for (int i = 0; i < 45; ++i)
        alarms.push_back(
            {.status = static_cast<uint16_t>(i >= 1 && i <= 10 ? StatusDeleted : StatusInUse),
             .text = "alarm " + std::to_string(i)});
    alarms[30].text = "source";
    ASSERT_TRUE(openAlarmDatabase(tmp_.host() + "sTokAlm.dat", alarms, 60));
    open(30);
    command(5);
    ASSERT_LT(recordFile.capacity, 60u) << "the allocation compacted";
    EXPECT_EQ(alarmText(editorTarget.slot), "source");
    EXPECT_EQ(getStatus(editorTarget.slot), StatusInUse);
    EXPECT_EQ(text(IDC_EDIT_TEXT), "source");
    command(1);  // Save and Close
    int copies = 0;
    for (uint32_t s = 0; s < recordFile.capacity; ++s)
        copies += getStatus(static_cast<int32_t>(s)) == StatusInUse &&
                  alarmText(static_cast<int32_t>(s)) == "source";
    EXPECT_EQ(copies, 2);
}

TEST_F(AlarmEditorTest, WheelBrowsesWithoutWrapOrStepsTheFocusedControl) {
    openWith(
        {{.repeatType = RepeatEvery, .text = "one"}, {.repeatType = RepeatEvery, .text = "two"}});
    settings.wheelMode = 1;
    open(1);
    const WPARAM towardsUser = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
    SendMessageA(dlg_, WM_MOUSEWHEEL, towardsUser, 0);
    EXPECT_EQ(editorTarget.slot, 1) << "the last alarm stays";
    SendMessageA(dlg_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(editorTarget.slot, 0);

    settings.wheelMode = 0;
    SetFocus(GetDlgItem(dlg_, IDC_EDIT_INTERVAL));
    SendMessageA(dlg_, WM_MOUSEWHEEL, towardsUser, 0);
    EXPECT_EQ(editorTarget.slot, 0) << "boxes mode never moves to another alarm";
}

TEST_F(AlarmEditorTest, SearchNeedsThreeCharactersAndStepsThroughMatches) {
    openWith({{.text = "Tea time"}, {.text = "Bed"}, {.text = "More TEA"}});
    open(1);
    {
        BoxAnswer answer(IDC_BOX_BUTTON1);
        // The input line is empty: too short, nothing happens.
        command(11);
    }
    EXPECT_EQ(editorTarget.slot, 1);
    searchFor("tea");
    EXPECT_EQ(editorTarget.slot, 0) << "found in other letter case";
    EXPECT_EQ(text(IDC_EDIT_TEXT), "Tea time");
    waitFor([] { return messageBoxes.open.load() > 0; });
    EXPECT_EQ(messageBoxes.open.load(), 1) << "the navigator is open";
    SendMessageA(dlg_, kSearchNext, 0, 0);
    EXPECT_EQ(editorTarget.slot, 2);
    EXPECT_EQ(text(IDC_EDIT_TEXT), "More TEA");
    SendMessageA(dlg_, kSearchNext, 0, 0);
    EXPECT_EQ(editorTarget.slot, 2);
    EXPECT_STREQ(messageBoxes.searchStatus, "No Match Found");
    SendMessageA(dlg_, kSearchPrevious, 0, 0);
    EXPECT_EQ(editorTarget.slot, 0);
    EXPECT_STREQ(messageBoxes.searchStatus, "");
    // Shown, as the user sees it: the navigator in front of the editor.
    ShowWindow(dlg_, SW_SHOW);
    HWND navigator = findDialog(TOCKWISE_TITLE);
    for (int i = 0; i < 30; ++i) {  // let the activations settle
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
    ASSERT_NE(navigator, nullptr);
    EXPECT_TRUE(inFrontOf(navigator, dlg_)) << "behind the editor";
    closeNavigator();
}

// The main window's search starts the navigator before the editor opens on
// the match; the editor then takes the navigator's requests, and the
// navigator stays in front of it.
TEST_F(AlarmEditorTest, TheEditorClaimsTheNavigatorOfTheMainWindowsSearch) {
    openWith({{.text = "Tea time"}, {.text = "Bed"}, {.text = "More TEA"}});
    HWND main = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                app.instance, nullptr);
    std::thread typist([] { typeIntoInputBox("tea"); });
    ASSERT_TRUE(searchForAlarm(main, main));
    typist.join();
    open(editorTarget.slot);
    ASSERT_EQ(editorTarget.slot, 0);

    // The navigator's "Next", once it is up and claimed, moves the editor.
    HWND navigator = nullptr;
    for (int i = 0; i < 300 && editorTarget.slot == 0; ++i) {
        navigator = FindWindowA("#32770", TOCKWISE_TITLE);
        if (navigator) PostMessageA(navigator, WM_COMMAND, IDC_BOX_BUTTON2, 0);
        MSG msg;
        for (int k = 0; k < 10; ++k) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(10);
        }
    }
    EXPECT_EQ(editorTarget.slot, 2);
    ASSERT_NE(navigator, nullptr);

    // Shown and topmost as "On Top" makes it, the editor covers the
    // navigator until it claims it, as an editor that opened while the
    // navigator was on its way does.
    ShowWindow(dlg_, SW_SHOWNOACTIVATE);
    SetWindowPos(dlg_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_FALSE(inFrontOf(navigator, dlg_));
    ASSERT_TRUE(retargetSearchNavigator(dlg_));
    EXPECT_TRUE(inFrontOf(navigator, dlg_)) << "behind the editor that claimed it";
    closeNavigator();
    DestroyWindow(main);
}

TEST_F(AlarmEditorTest, SkipNextMovesTheShownTimeOfARepeatingAlarmOnly) {
    TimeValue at = 0, later = 0;
    civilToTime({2030, 1, 0, 7, 7, 30, 0, 0}, &at);
    civilToTime({2030, 1, 0, 10, 7, 30, 0, 0}, &later);
    openWith({{.repeatType = RepeatEvery,
               .time = at,
               .repeatInterval = 3,
               .text = "every three",
               .repeatUnit = UnitDays},
              {.time = at, .text = "once"}});
    open(0);
    ASSERT_TRUE(SendMessageA(toolbar_, TB_ISBUTTONENABLED, CommandSkipNext, 0));
    command(CommandSkipNext);
    SYSTEMTIME shown{};
    SendDlgItemMessageA(dlg_, IDC_EDIT_DATE, DTM_GETSYSTEMTIME, 0,
                        reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown.wDay, 10);
    EXPECT_EQ(readAlarmTime(0), at);  // nothing stored until the alarm is saved
    command(CommandSaveAndClose);
    EXPECT_EQ(readAlarmTime(0), later);

    open(1);
    EXPECT_FALSE(SendMessageA(toolbar_, TB_ISBUTTONENABLED, CommandSkipNext, 0));
    choose(IDC_EDIT_REPEAT_TYPE, RepeatEvery);  // the rule shown decides
    EXPECT_TRUE(SendMessageA(toolbar_, TB_ISBUTTONENABLED, CommandSkipNext, 0));
}

TEST_F(AlarmEditorTest, InstantAlarmEnablesOnlySaveCancelToggleTestAndHelp) {
    openWith({{}});
    open(0, InstantBlank);
    std::string buttons;
    for (int id = 1; id <= 12; ++id) {
        buttons += SendMessageA(toolbar_, TB_ISBUTTONENABLED, id, 0) ? '1' : '0';
    }
    EXPECT_EQ(buttons, "111000100001");
}

}  // namespace
