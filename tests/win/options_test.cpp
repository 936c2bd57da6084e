// The options sheet and the About dialog in-process: each runs modally on
// the test thread while a second thread reads and drives its controls, as a
// user would, and closes it.
#include <windows.h>

#include "ui/options/options_sheet.h"
// After windows.h, which they need.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <prsht.h>

#include <atomic>
#include <cstring>
#include <string>

#include "core/main_window.h"
#include "core/user_interface_win32.h"
#include "data_files.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "program_state.h"
#include "resource.h"
#include "schedule/database_switch.h"
#include "schedule/scheduler_state.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/dialogs/folder_window.h"
#include "ui/options/options_rules.h"
#include "ui/presentation/main_children.h"
#include "util/text.h"
#include "util/user_interface.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

// Windows runs the values under this per-user key at logon. The tests work on the real registry of
// the account that runs them, so they write and delete the "Tockwise.exe" value there.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// With nothing selected CB_GETCURSEL gives CB_ERR, which is -1, so a blank combo box cannot pass
// for its first entry.
int selection(HWND page, int id) {
    return static_cast<int>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0));
}
int entries(HWND page, int id) {
    return static_cast<int>(SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0));
}
bool checked(HWND page, int id) {
    return SendDlgItemMessageA(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
// BM_SETCHECK changes the box without telling the page, unlike click(). The new state counts only
// once the page reads its controls, so callers follow it with showTab to another tab.
void check(HWND page, int id, bool on) {
    SendDlgItemMessageA(page, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
// A selection as the user makes it: the page hears of it.
void choose(HWND page, int id, int index) {
    // CB_SETCURSEL does not notify the parent, so the WM_COMMAND that a real selection causes is
    // sent by hand, with the control's id in the low word and CBN_SELCHANGE in the high word.
    // Without it a row that is stored at once would keep its old value.
    SendDlgItemMessageA(page, id, CB_SETCURSEL, index, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
// The message is sent, not posted: the page has finished handling the click when this returns, and
// a test may check the result on its next line. For the same reason it would block for as long as
// a modal dialog opened by the button.
void click(HWND page, int id) { SendDlgItemMessageA(page, id, BM_CLICK, 0, 0); }
CivilTime pickerTime(HWND page, int id) {
    SYSTEMTIME s{};
    SendDlgItemMessageA(page, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&s));
    CivilTime c;
    // Copied byte for byte, so CivilTime must keep SYSTEMTIME's layout: year, month, weekday, day,
    // hour, minute, second, millisecond, each 16 bits wide.
    std::memcpy(&c, &s, sizeof c);
    return c;
}
void setPickerTime(HWND page, int id, CivilTime c) {
    SYSTEMTIME s;
    std::memcpy(&s, &c, sizeof s);
    // GDT_VALID makes the picker take the time in s; GDT_NONE would ask for "no date" instead.
    SendDlgItemMessageA(page, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&s));
}
// Builds a test time to the minute: at(2030, 1, 1, 8) is 08:00 on 1 January 2030. The 0 after the
// month fills the weekday, and seconds and milliseconds are 0 as well.
TimeValue at(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0) {
    CivilTime c{y, mo, 0, d, h, mi, 0, 0};
    TimeValue v = 0;
    civilToTime(c, &v);
    return v;
}

// Sheet pages by tab: Alarms, Time Sync, Files, Misc.
enum Tab { AlarmsTab = 0, TimeSyncTab = 1, FilesTab = 2, MiscTab = 3 };
// Changing the tab makes the sheet leave the page it shows, which is what stores that page's rows.
// The handle is fetched after the change because a page's window is created when it is first
// shown; a handle from before would be another page's.
HWND showTab(HWND sheet, Tab tab) {
    SendMessageA(sheet, PSM_SETCURSEL, tab, 0);
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}
// Posted, so the driving thread can return from its callback while the sheet's own message loop
// closes the sheet.
void cancelSheet(HWND sheet) { PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); }
void okSheet(HWND sheet) { PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); }

// Scripted answers for the program's questions and file dialogs.
std::atomic<int> nextAnswer{BoxFirstButton};
// These are plain objects although two threads use them. The driving thread touches them only
// while no click is being handled, since a sent click returns after the page is done with it.
std::string questionsAsked;
std::string chosenFile;
int chooseCalls;
// Keeps only the first line of each question and ends it with "|", so one comparison checks the
// wording, the order and the number of questions: two refusals read "line|line|". A null first
// line is recorded as empty text.
int scriptedAsk(int, const char* line1, const char*, const char*, const char*) {
    questionsAsked += std::string(line1 ? line1 : "") + "|";
    return nextAnswer;
}
// An empty chosenFile plays the user cancelling the file dialog. The call is counted before that
// test, so a cancelled dialog counts too.
bool scriptedChoose(void*, char* path, size_t size, const char*, int) {
    ++chooseCalls;
    if (chosenFile.empty()) return false;
    copyText(chosenFile.c_str(), path, size);
    return true;
}
// Real timers on the test's owner window, with no callback. That lets a test ask Windows whether a
// timer was armed, by the result of KillTimer.
void setMainTimer(unsigned id, uint32_t ms) { SetTimer(app.mainWindow, id, ms, nullptr); }
void killMainTimer(unsigned id) { KillTimer(app.mainWindow, id); }

// What the sheet had prepared at the moment it called the editor. It is copied then because the
// sheet may delete the slot again as soon as the editor returns. A slot of -1 means the editor was
// not called.
struct TemplateEdit {
    int32_t slot = -1;
    uint16_t status = 0;
    uint32_t capacity = 0;
    EditorMode modeSeen = EditExisting;
};
TemplateEdit lastEdit;
// The mode recordingEditor leaves behind, by which the sheet learns how the editing ended: after
// CancelledNew it deletes the slot it had just made, after EditExisting it keeps the template.
EditorMode editorEnds = EditExisting;
// Kept for the one test that drives the real dialog; the fixture installs recordingEditor for the
// others.
void (*const realEditor)(HWND, int32_t) = editTemplateInEditor;
// Takes the editor's place without opening a window. The state is recorded first and the mode
// overwritten last, since modeSeen has to be the mode the sheet asked for.
void recordingEditor(HWND, int32_t slot) {
    lastEdit = {slot, getStatus(slot), recordFile.capacity, editorTarget.mode};
    editorTarget.mode = editorEnds;
}

// Gives each test its own directory, a hidden owner window, default settings and an open database
// whose slot 0 holds "marker old". Questions, file dialogs and the template editor are scripted,
// so a test blocks on no window but the sheet itself unless it puts the real editor back.
class OptionsSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        resetProgramState();
        optionsSheet.open = false;
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = app.instance;
        windowClass.lpszClassName = "OptionsTestOwner";
        // The class stays registered for the life of the process, so from the second test on this
        // call fails and the first registration serves. That is why its result is not checked.
        RegisterClassExA(&windowClass);
        // Created without WS_VISIBLE and not shown later, so child windows of it are not visible
        // either; the status bar test allows for this.
        app.mainWindow = CreateWindowExA(0, "OptionsTestOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0,
                                         500, 400, nullptr, nullptr, app.instance, nullptr);
        copyText(dir_.program().c_str(), dataLocations.dataDirectory);
        copyText(dir_.program().c_str(), dataLocations.programDirectory);
        applyDefaults();
        installUserInterface({scriptedAsk, scriptedChoose, setMainTimer, killMainTimer, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr});
        nextAnswer = BoxFirstButton;
        questionsAsked.clear();
        chosenFile.clear();
        chooseCalls = 0;
        optionsSheet.templateEditor = recordingEditor;
        editorEnds = EditExisting;
        lastEdit = {};
        ASSERT_TRUE(openAlarmDatabase(dir_.host() + "sTokAlm.dat",
                                      {{.time = at(2030, 1, 1, 8), .text = "marker old"}}));
    }
    // Runs before dir_ is destroyed, so the database is closed by the time its directory goes;
    // Windows does not normally delete a file that is open. Destroying the main window destroys
    // its child status bar too, so that handle is cleared with it.
    void TearDown() override {
        installWin32UserInterface();
        optionsSheet.templateEditor = nullptr;
        if (recordFile.file != kNoFile) closeFile(recordFile.file);
        DestroyWindow(app.mainWindow);
        app.mainWindow = nullptr;
        mainChildren.statusBar = nullptr;
    }

    // Reads from whichever database is open now, which makes it the check for a switch: "marker
    // old" is the fixture's file, "marker new" one that a test made. The returned string copies
    // the buffer before it goes out of scope.
    std::string slot0Text() {
        char text[300];
        return readText(0, FieldAlarmText, text, sizeof text);
    }

    TempDirectory dir_{"tockwise-options"};
};

TEST_F(OptionsSheet, OpensOnAlarmsWithoutApplyAndBlocksASecondOpening) {
    bool openMeanwhile = false;
    // The flag is sampled on the driving thread while the sheet runs and compared after it has
    // closed: set during the run, clear afterwards.
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        openMeanwhile = optionsSheet.open;
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, 0x3021)));  // the Apply button
        HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
        EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
        // The Tab enum and showTab address pages by position, so this order has to match the
        // enum's.
        const char* titles[] = {"Alarms", "Time Sync", "Files", "Misc"};
        for (int i = 0; i < 4; ++i) {
            char title[32] = {};
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = title;
            item.cchTextMax = sizeof title;
            SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
            EXPECT_STREQ(title, titles[i]);
        }
        HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        EXPECT_EQ(entries(page, IDC_OPT_SNOOZE), 14);
        EXPECT_EQ(entries(page, IDC_OPT_PAUSE), 13);
        cancelSheet(sheet);
    }));
    EXPECT_TRUE(openMeanwhile);
    EXPECT_FALSE(optionsSheet.open);
}

TEST_F(OptionsSheet, CancelOnTheFirstPageStillSavesAndRescans) {
    // Restoring defaults sets this to 2, so a 1 found in the file shows that the current settings
    // were written and not a set of defaults.
    settings.trayTipMode = 1;
    // A time long past, so that a value after 2020 at the end can only come from a new scan.
    settings.lastScanTime = at(2001, 1, 1);
    // The fixture's only alarm is in 2030. The file is closed and made again under the same name
    // with an alarm one hour ahead, near enough for the scan to arm.
    closeFile(recordFile.file);
    ASSERT_TRUE(openAlarmDatabase(dir_.host() + "sTokAlm.dat",
                                  {{.time = localNowValue() + kTimeHour, .text = "soon"}}));
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) { cancelSheet(sheet); }));
    auto saved = readFileBytes(dir_.host() + "dTokAlm.dat");
    ASSERT_TRUE(saved.has_value());
    // The settings record starts at byte 8 and runs to the end of the file, so the size must be
    // exact before it is copied out.
    ASSERT_EQ(saved->size(), 8 + sizeof(Settings));
    Settings record;
    std::memcpy(&record, saved->data() + 8, sizeof record);
    EXPECT_EQ(record.trayTipMode, 1u);
    EXPECT_GT(settings.lastScanTime, at(2020, 1, 1));
    // The scan found the alarm of the next hour and armed its timer.
    EXPECT_TRUE(scheduler.alarmArmed);
    // KillTimer succeeds only for a timer that exists, so this proves that Windows holds it,
    // beyond what the flag says, and removes it as well.
    EXPECT_TRUE(KillTimer(app.mainWindow, AlarmTimer));
}

// What each row's field holds before the sheet opens (the row's position on
// its page makes neighbours differ), and what its control is changed to.
uint64_t valueBefore(const OptionRow& row, size_t i) {
    // The index i counts every row of the page, texts and commands included. Row 3 would hold
    // 09:18 as a time of day, or 13 April 2027, 09:00, as a date. The hour 6 + i stays below 24
    // only up to row 17, which limits how long a page these formulas can serve.
    switch (row.kind) {
        case OptionKind::Check:
            // showOptions reads the box from the Run value, which the test removes.
            return row.hook == OptionHook::AutoStart ? 0 : i % 2;
        case OptionKind::Choice:
            // Stays inside the list: row 5 with three entries starts on entry 2.
            return i % row.entries.count;
        case OptionKind::TimeOfDay:
            return at(2026, 12, 20, static_cast<uint16_t>(6 + i), static_cast<uint16_t>(15 + i));
        case OptionKind::DateTime:
            return at(2027, static_cast<uint16_t>(1 + i % 12), static_cast<uint16_t>(10 + i), 9);
        default:
            return 0;
    }
}
uint64_t valueChosen(const OptionRow& row, size_t i) {
    // Must differ from valueBefore, or a page that stores nothing would pass. A box is flipped,
    // and a list moves to its next entry and wraps at the end, so entry 2 of three becomes entry
    // 0. In row 3 a time goes from 09:18 to 04:30.
    switch (row.kind) {
        case OptionKind::Check:
            return valueBefore(row, i) ? 0 : 1;
        case OptionKind::Choice:
            return (valueBefore(row, i) + 1) % row.entries.count;
        case OptionKind::TimeOfDay:
            return at(2026, 12, 20, static_cast<uint16_t>(1 + i), 30);
        case OptionKind::DateTime:
            return at(2028, 3, static_cast<uint16_t>(1 + i), 12);
        default:
            return 0;
    }
}
std::string textBefore(const OptionRow& row) { return "field-" + std::to_string(row.id); }
// Longer than the field holds: it is stored cut to fit, with its terminator.
std::string textTyped(const OptionRow& row, size_t i) {
    // Row 2 types a run of "c". For a field of width 20 that is 29 characters, of which 19 are
    // kept, leaving one byte for the terminator.
    return std::string(row.field.width + 9, static_cast<char>('a' + i));
}
// The part of a time a picker row keeps: the hour and minute of the day, or
// the date and time.
int64_t pickerPart(const OptionRow& row, TimeValue value) {
    CivilTime c{};
    timeToCivil(value, &c);
    // Minutes since midnight, so 06:15 gives 375. The date and the seconds do not count.
    if (row.kind == OptionKind::TimeOfDay) return c.hour * 60 + c.minute;
    // Packs year, month, day and hour into one number. Each factor is larger than the greatest
    // value added after it (12 below 13, 31 below 32, 23 below 24), so two different times cannot
    // give the same result. Minutes are left out.
    return ((c.year * 13 + c.month) * 32 + c.day) * 24 + c.hour;
}
CivilTime civilOf(TimeValue value) {
    CivilTime c{};
    timeToCivil(value, &c);
    return c;
}

// Every row of every page, from its description: the control shows the
// field as the sheet opens; the user's change reaches the field when the page
// is left (and at once for a row stored at once), OK leaving the last page.
TEST_F(OptionsSheet, EachPageShowsTheSettingsAndStoresThemWhenLeft) {
    // A value left in the registry would open the sheet with the auto-start box checked, while
    // valueBefore expects it clear.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKey, "Tockwise.exe");
    for (const auto& rows : kOptionsPages)
        for (size_t i = 0; i < rows.size(); ++i) {
            const OptionRow& row = rows[i];
            if (row.kind == OptionKind::Text) {
                // The whole field is zeroed first, so nothing of an older, longer text remains
                // behind the new terminator.
                std::memset(optionText(row), 0, row.field.width);
                copyText(textBefore(row).c_str(), optionText(row), row.field.width);
            } else if (row.kind != OptionKind::Command) {
                setOptionValue(row, valueBefore(row, i));
            }
        }

    // Compares a row's field with what the test entered. Pickers are compared by pickerPart
    // because their other parts are not under test, and texts by the first width - 1 characters.
    // The trace names the control, since one failing line here serves every row.
    auto expectStored = [](const OptionRow& row, size_t i) {
        SCOPED_TRACE(testing::Message() << "stored from control " << row.id);
        switch (row.kind) {
            case OptionKind::Check:
            case OptionKind::Choice:
                EXPECT_EQ(optionValue(row), valueChosen(row, i));
                break;
            case OptionKind::TimeOfDay:
            case OptionKind::DateTime:
                EXPECT_EQ(pickerPart(row, optionValue(row)), pickerPart(row, valueChosen(row, i)));
                break;
            case OptionKind::Text:
                EXPECT_EQ(std::string(optionText(row)),
                          textTyped(row, i).substr(0, row.field.width - 1));
                break;
            case OptionKind::Command:
                break;
        }
    };

    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        // The same number picks the row descriptions and the sheet's tab, so kOptionsPages must
        // list its pages in tab order.
        for (size_t tab = 0; tab < std::size(kOptionsPages); ++tab) {
            const auto& rows = kOptionsPages[tab];
            HWND page = showTab(sheet, static_cast<Tab>(tab));
            // showTab has just made the sheet leave the previous page, so that page's rows must be
            // in the settings by now. The last page has no successor; it is checked after OK.
            if (tab > 0)
                for (size_t i = 0; i < kOptionsPages[tab - 1].size(); ++i)
                    expectStored(kOptionsPages[tab - 1][i], i);
            for (size_t i = 0; i < rows.size(); ++i) {
                const OptionRow& row = rows[i];
                SCOPED_TRACE(testing::Message() << "page " << tab << ", control " << row.id);
                switch (row.kind) {
                    case OptionKind::Check:
                        EXPECT_EQ(checked(page, row.id), valueBefore(row, i) != 0);
                        // One click flips the box, and valueChosen is the opposite of valueBefore,
                        // so the two agree only if the box showed the right state first.
                        click(page, row.id);
                        break;
                    case OptionKind::Choice:
                        EXPECT_EQ(entries(page, row.id), static_cast<int>(row.entries.count));
                        EXPECT_EQ(selection(page, row.id), static_cast<int>(valueBefore(row, i)));
                        choose(page, row.id, static_cast<int>(valueChosen(row, i)));
                        break;
                    case OptionKind::TimeOfDay:
                    case OptionKind::DateTime: {
                        CivilTime shown = pickerTime(page, row.id);
                        TimeValue shownValue = 0;
                        // The picker's fields are turned back into a TimeValue so that both sides
                        // go through the same pickerPart.
                        civilToTime(shown, &shownValue);
                        EXPECT_EQ(pickerPart(row, shownValue),
                                  pickerPart(row, valueBefore(row, i)));
                        setPickerTime(page, row.id, civilOf(valueChosen(row, i)));
                        break;
                    }
                    case OptionKind::Text:
                        EXPECT_EQ(itemText(page, row.id), textBefore(row));
                        SetDlgItemTextA(page, row.id, textTyped(row, i).c_str());
                        break;
                    case OptionKind::Command:
                        // Goes on with the next row, past the check below the switch: a command
                        // has no field to compare, and its button is not pressed here.
                        continue;
                }
                // Such a row must hold its new value already, while its page is still shown.
                if (row.stored != OptionStored::WhenLeft) expectStored(row, i);
            }
        }
        okSheet(sheet);
    }));
    const auto& last = kOptionsPages[std::size(kOptionsPages) - 1];
    for (size_t i = 0; i < last.size(); ++i) expectStored(last[i], i);
    // The test turned the auto-start box on, which wrote the value; it must not stay in the
    // account's registry.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKey, "Tockwise.exe");
}

// The boxes that other controls follow, and Reset of the time range.
TEST_F(OptionsSheet, PickersFollowTheirBoxesAndResetSetsTheRange) {
    // The two boxes start in opposite states, so one click on each covers both directions: the
    // exclusion pickers go off, the range pickers come on.
    settings.exclusionEnabled = 1;
    settings.syncRangeEnabled = 0;
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, AlarmsTab);
        EXPECT_TRUE(enabled(page, IDC_OPT_EXCLUSION_START));
        EXPECT_FALSE(enabled(page, IDC_OPT_NORMAL_DELETE));  // no templates yet
        click(page, IDC_OPT_EXCLUSION);
        EXPECT_EQ(settings.exclusionEnabled, 0u);
        EXPECT_FALSE(enabled(page, IDC_OPT_EXCLUSION_START));
        EXPECT_FALSE(enabled(page, IDC_OPT_EXCLUSION_END));

        page = showTab(sheet, TimeSyncTab);
        EXPECT_FALSE(enabled(page, IDC_OPT_RANGE_LOW));
        EXPECT_FALSE(enabled(page, IDC_OPT_RANGE_RESET));
        click(page, IDC_OPT_RANGE);
        EXPECT_EQ(settings.syncRangeEnabled, 1u);
        EXPECT_TRUE(enabled(page, IDC_OPT_RANGE_LOW));
        EXPECT_TRUE(enabled(page, IDC_OPT_RANGE_HIGH));
        // Both ends start in 2001, so a year above 2020 shows that Reset changed the setting, and
        // equal dates show that the pickers were refreshed with it.
        settings.syncRangeLow = settings.syncRangeHigh = at(2001, 1, 1);
        click(page, IDC_OPT_RANGE_RESET);  // a month before now, a year after
        CivilTime low = pickerTime(page, IDC_OPT_RANGE_LOW);
        CivilTime high = pickerTime(page, IDC_OPT_RANGE_HIGH);
        CivilTime lowSet{}, highSet{};
        timeToCivil(settings.syncRangeLow, &lowSet);
        timeToCivil(settings.syncRangeHigh, &highSet);
        EXPECT_GT(lowSet.year, 2020);
        // Compares whole dates as one number. Month * 32 + day runs from 33 to 415, so 31 December
        // (415) still lies below 1 January of the next year (400 + 33), and no two dates share a
        // number.
        EXPECT_EQ(low.year * 400 + low.month * 32 + low.day,
                  lowSet.year * 400 + lowSet.month * 32 + lowSet.day);
        EXPECT_EQ(high.year * 400 + high.month * 32 + high.day,
                  highSet.year * 400 + highSet.month * 32 + highSet.day);
        cancelSheet(sheet);
    }));
}

TEST_F(OptionsSheet, AutoStartWritesTheQuotedRunValueAndRemovesIt) {
    // The path has a space, which is what makes the quotes necessary: without them the command
    // line would be split after "Program".
    copyText("C:\\Program Files\\Tockwise\\", dataLocations.programDirectory);
    auto runValue = [] {
        // Zeroed because RegQueryValueExA does not promise a terminator for a string stored
        // without one. A missing key and a missing value give different texts, so a failure tells
        // which it was.
        char value[700] = {};
        DWORD size = sizeof value;
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return std::string("<no key>");
        LONG result = RegQueryValueExA(key, "Tockwise.exe", nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? std::string(value) : std::string("<none>");
    };
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, MiscTab);
        check(page, IDC_OPT_AUTO_START, true);
        showTab(sheet, FilesTab);
        EXPECT_EQ(runValue(), "\"C:\\Program Files\\Tockwise\\Tockwise.exe\" /q");
        EXPECT_EQ(settings.autoStart, 1u);
        page = showTab(sheet, MiscTab);
        check(page, IDC_OPT_AUTO_START, false);
        showTab(sheet, AlarmsTab);
        EXPECT_EQ(runValue(), "<none>");
        cancelSheet(sheet);
    }));
    EXPECT_EQ(settings.autoStart, 0u);
}

// The installer writes the Run value itself; the box follows the registry,
// not a stored setting that knows nothing of it.
TEST_F(OptionsSheet, AutoStartBoxShowsTheRunValueThatSetupWroteOrRemoved) {
    // Differs from the path in the fixture's program directory, so the comparison after the first
    // round can tell a rewritten value from one left alone.
    const std::string command = "\"C:\\Programs\\Tockwise\\Tockwise.exe\" /q";
    auto runValue = [] {
        char value[700] = {};
        DWORD size = sizeof value;
        if (RegGetValueA(HKEY_CURRENT_USER, kRunKey, "Tockwise.exe", RRF_RT_REG_SZ, nullptr, value,
                         &size) != ERROR_SUCCESS)
            return std::string("<none>");
        return std::string(value);
    };
    // The order matters: the second round deletes what the first one wrote, and leaves the
    // registry without the value.
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "setup wrote the value" : "the value was removed");
        if (written) {
            // The size of a REG_SZ value includes its terminator, hence the + 1.
            RegSetKeyValueA(HKEY_CURRENT_USER, kRunKey, "Tockwise.exe", REG_SZ, command.c_str(),
                            static_cast<DWORD>(command.size() + 1));
        } else {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKey, "Tockwise.exe");
        }
        // Set to the opposite of the registry, so a box filled from the setting would fail the
        // check.
        settings.autoStart = written ? 0 : 1;
        EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
            HWND page = showTab(sheet, MiscTab);
            EXPECT_EQ(IsDlgButtonChecked(page, IDC_OPT_AUTO_START) == BST_CHECKED, written);
            showTab(sheet, AlarmsTab);
            cancelSheet(sheet);
        }));
        EXPECT_EQ(settings.autoStart, written ? 1u : 0u);
        if (written) {
            // Stored again from the box: the program's own path, quoted.
            char own[700] = {};
            ASSERT_TRUE(autoStartCommand(dataLocations.programDirectory, own, sizeof own));
            EXPECT_EQ(runValue(), own);
        } else {
            EXPECT_EQ(runValue(), "<none>");
        }
    }
}

TEST_F(OptionsSheet, StatusOffRemovesTheStatusBarAndOnBringsItBack) {
    settings.showStatusBar = 1;
    // The owner window uses DefWindowProcA and builds no children, so the test makes the bar. 60
    // is the child id by which it is looked up before and after.
    mainChildren.statusBar =
        CreateStatusWindowA(WS_CHILD | WS_VISIBLE, TOCKWISE_TITLE, app.mainWindow, 60);
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, MiscTab);
        check(page, IDC_OPT_STATUS, false);
        showTab(sheet, AlarmsTab);
        EXPECT_EQ(GetDlgItem(app.mainWindow, 60), nullptr);
        EXPECT_EQ(mainChildren.statusBar, nullptr);
        EXPECT_EQ(settings.showStatusBar, 0u);
        page = showTab(sheet, MiscTab);
        check(page, IDC_OPT_STATUS, true);
        showTab(sheet, AlarmsTab);
        HWND bar = GetDlgItem(app.mainWindow, 60);
        EXPECT_NE(bar, nullptr);
        EXPECT_EQ(bar, mainChildren.statusBar);
        // IsWindowVisible is false for a child of a hidden parent whatever the child's own style,
        // and the owner here is hidden; the second half accepts that.
        EXPECT_TRUE(IsWindowVisible(bar) || !IsWindowVisible(app.mainWindow));
        EXPECT_EQ(settings.showStatusBar, 1u);
        cancelSheet(sheet);
    }));
}

TEST_F(OptionsSheet, RestoreDefaultsAsksAndResetsTheMiscPage) {
    // Both values differ from the defaults that Restore leads to (2 and 0), so refusing and
    // accepting the question give different results.
    settings.trayTipMode = 0;
    settings.forceCloseOnShutdown = 1;
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, MiscTab);
        nextAnswer = BoxSecondButton;
        click(page, IDC_OPT_RESTORE_DEFAULTS);
        EXPECT_EQ(questionsAsked, "Reset all settings to default|");
        EXPECT_EQ(selection(page, IDC_OPT_TRAY_TIP), 0);
        EXPECT_TRUE(checked(page, IDC_OPT_FORCE));
        nextAnswer = BoxFirstButton;
        click(page, IDC_OPT_RESTORE_DEFAULTS);
        EXPECT_EQ(selection(page, IDC_OPT_TRAY_TIP), 2);
        EXPECT_FALSE(checked(page, IDC_OPT_FORCE));
        // Already reset while the page is still shown, without waiting for it to be left.
        EXPECT_EQ(settings.forceCloseOnShutdown, 0u);
        cancelSheet(sheet);
    }));
}

TEST_F(OptionsSheet, SetForAMissingTemplateGrowsTheFileAndCancelDeletesTheSlot) {
    ASSERT_EQ(recordFile.capacity, 10u);
    editorEnds = CancelledNew;
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, AlarmsTab);
        click(page, IDC_OPT_NORMAL_SET);
        EXPECT_EQ(lastEdit.capacity, 20u);  // grown although nine slots were free
        EXPECT_EQ(lastEdit.status, StatusNormalTemplate);
        EXPECT_EQ(lastEdit.modeSeen, NewBlank);
        EXPECT_EQ(findStatus(StatusNormalTemplate, 0), -1);  // deleted on Cancel
        EXPECT_EQ(getStatus(lastEdit.slot), StatusDeleted);
        EXPECT_FALSE(enabled(page, IDC_OPT_NORMAL_DELETE));

        // Saved this time: the Delete button comes on; a second Set edits the same slot.
        editorEnds = EditExisting;
        click(page, IDC_OPT_INSTANT_SET);
        // Kept because the second Set overwrites lastEdit.
        int32_t instant = lastEdit.slot;
        EXPECT_EQ(getStatus(instant), StatusInstantTemplate);
        EXPECT_TRUE(enabled(page, IDC_OPT_INSTANT_DELETE));
        click(page, IDC_OPT_INSTANT_SET);
        EXPECT_EQ(lastEdit.slot, instant);
        EXPECT_EQ(lastEdit.modeSeen, EditExisting);
        // The first instant Set took the file from 20 to 30 slots. The second found the template
        // there and needed no new slot.
        EXPECT_EQ(lastEdit.capacity, 30u);  // only the first Set grew it

        click(page, IDC_OPT_INSTANT_DELETE);
        EXPECT_EQ(findStatus(StatusInstantTemplate, 0), -1);
        EXPECT_FALSE(enabled(page, IDC_OPT_INSTANT_DELETE));
        cancelSheet(sheet);
    }));
    EXPECT_EQ(editorTarget.mode, EditExisting);
}

TEST_F(OptionsSheet, SetOpensTheRealEditorOnTheTemplate) {
    optionsSheet.templateEditor = realEditor;
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, AlarmsTab);
        // Cancelled: the new template slot goes again.
        PostMessageA(GetDlgItem(page, IDC_OPT_NORMAL_SET), BM_CLICK, 0, 0);
        HWND editor = findDialog("Alarm Details");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(alarmEditor.templateEditing);
        PostMessageA(editor, WM_COMMAND, 2, 0);  // the editor's Cancel
        // The window goes first, then the editor's flag, then the slot, all on the other thread.
        // Each step is waited for, because a posted message gives no sign of when it has been
        // handled.
        ASSERT_TRUE(waitFor([&] { return !IsWindow(editor); }));
        ASSERT_TRUE(waitFor([&] { return !alarmEditor.templateEditing; }));
        // The sheet removes it once the editor has returned to it.
        EXPECT_TRUE(waitFor([] { return findStatus(StatusNormalTemplate, 0) == -1; }));
        EXPECT_EQ(recordFile.capacity, 20u);

        // Saved: the template stays and its Delete button comes on.
        PostMessageA(GetDlgItem(page, IDC_OPT_NORMAL_SET), BM_CLICK, 0, 0);
        editor = findDialog("Alarm Details");
        ASSERT_NE(editor, nullptr);
        PostMessageA(editor, WM_COMMAND, 1, 0);  // the editor's Save
        ASSERT_TRUE(waitFor([&] { return !IsWindow(editor); }));
        // The button is enabled after the editor has returned to the sheet, so waiting for it
        // makes the look at the template below meaningful.
        ASSERT_TRUE(waitFor([&] { return enabled(page, IDC_OPT_NORMAL_DELETE); }));
        EXPECT_GE(findStatus(StatusNormalTemplate, 0), 0);
        cancelSheet(sheet);
    }));
}

TEST_F(OptionsSheet, NewCreatesAnEmptyDatabaseAndSwitchesToCustomLocation) {
    chosenFile = dir_.program() + "fresh.dat";
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, FilesTab);
        click(page, IDC_OPT_NEW);
        EXPECT_EQ(selection(page, IDC_OPT_LOCATION_MODE), 1);
        EXPECT_EQ(itemText(page, IDC_OPT_DATABASE_PATH), chosenFile);
        // Leaving Files stores the mode and path its controls now show; the settings checked at
        // the end must agree with the database that New opened.
        showTab(sheet, MiscTab);
        cancelSheet(sheet);
    }));
    EXPECT_EQ(std::string(dataLocations.databasePath), chosenFile);
    ASSERT_NE(recordFile.file, kNoFile);
    EXPECT_EQ(fileSize(recordFile.file), 8994);
    EXPECT_EQ(settings.databaseLocationMode, 1u);
    EXPECT_EQ(std::string(settings.alarmDatabasePath), chosenFile);
}

// A notification dialog is open: New and Copy say why they do nothing, before
// any file is asked for, and the open database stays.
TEST_F(OptionsSheet, NewAndCopyAreRefusedWhileANotificationIsOpen) {
    // A usable name is ready, so if the refusal failed, the switch would go through and the checks
    // below would notice.
    chosenFile = dir_.program() + "fresh.dat";
    compactionHold = 1;
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, FilesTab);
        click(page, IDC_OPT_NEW);
        click(page, IDC_OPT_COPY);
        cancelSheet(sheet);
    }));
    compactionHold = 0;
    EXPECT_EQ(questionsAsked, std::string(kSwitchRefusedLine) + "|" + kSwitchRefusedLine + "|");
    EXPECT_EQ(chooseCalls, 0);
    EXPECT_EQ(std::string(dataLocations.databasePath), dir_.program() + "sTokAlm.dat");
    EXPECT_EQ(slot0Text(), "marker old");
}

TEST_F(OptionsSheet, ChangeInCopyAtStartupModeLoadsACopyOfTheChosenFileAtOnce) {
    const std::string chosen = dir_.program() + "other.dat";
    ASSERT_TRUE(makeAlarmDatabase(dir_.host() + "other.dat", {{.text = "marker new"}}));
    ASSERT_TRUE(makeAlarmDatabase(dir_.host() + "junk.dat", {}) &&
                writeFileBytes(dir_.host() + "junk.dat", "not a database"));
    // In this mode the chosen file is only a source: its content is copied over the database in
    // the data directory, which stays the open one.
    settings.databaseLocationMode = LocationCopyFromAtStartup;
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, FilesTab);
        chosenFile = dir_.program() + "junk.dat";
        click(page, IDC_OPT_CHANGE);
        EXPECT_EQ(slot0Text(), "marker old");  // refused: the open database stays
        EXPECT_EQ(questionsAsked, "Unable to open or create Database|");

        chosenFile = chosen;
        click(page, IDC_OPT_CHANGE);
        EXPECT_EQ(itemText(page, IDC_OPT_DATABASE_PATH), chosen);
        EXPECT_EQ(slot0Text(), "marker new");
        cancelSheet(sheet);
    }));
    EXPECT_EQ(std::string(dataLocations.databasePath), dir_.program() + "sTokAlm.dat");
    EXPECT_EQ(std::string(settings.alarmDatabasePath), chosen);
    // Equal bytes show that the open file is a full copy of the chosen one.
    EXPECT_EQ(readFileBytes(dir_.host() + "other.dat"), readFileBytes(dir_.host() + "sTokAlm.dat"));
}

std::string openedFolders;
void recordFolder(const char* path) { openedFolders += std::string(path) + "|"; }

TEST_F(OptionsSheet, CopyMovesTheDatabaseToTheChosenDirectoryWhichOpenDataDirOpens) {
    // Ends in a backslash because file names are appended to it directly, as in the expected paths
    // below.
    const std::string program = dir_.program() + "prog\\";
    ASSERT_TRUE(CreateDirectoryA(program.c_str(), nullptr));
    copyText(program.c_str(), dataLocations.programDirectory);
    // The opener is a global that the fixture does not restore, so the test keeps it and puts it
    // back itself.
    auto previousOpener = openFolderWindow;
    openFolderWindow = recordFolder;
    openedFolders.clear();
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, FilesTab);
        click(page, IDC_OPT_OPEN_DATA_DIR);
        choose(page, IDC_OPT_DIRECTORY_MODE, 1);  // "Tockwise Directory", stored at once
        EXPECT_EQ(settings.dataDirectoryMode, 1u);
        click(page, IDC_OPT_COPY);
        click(page, IDC_OPT_OPEN_DATA_DIR);
        cancelSheet(sheet);
    }));
    openFolderWindow = previousOpener;
    // The button is pressed before and after Copy: first it opens the old data directory, then the
    // new one, so it goes by the directory in use at the click.
    EXPECT_EQ(openedFolders, dir_.program() + "|" + program + "|");
    EXPECT_EQ(std::string(dataLocations.dataDirectory), program);
    EXPECT_EQ(std::string(dataLocations.databasePath), program + "sTokAlm.dat");
    ASSERT_NE(recordFile.file, kNoFile);
    EXPECT_EQ(slot0Text(), "marker old");
    // The settings follow the data directory.
    EXPECT_TRUE(readFileBytes(hostPath(program) + "dTokAlm.dat").has_value());
}

TEST_F(OptionsSheet, ChangeInOtherModesOnlyNamesTheFileForTheNextStart) {
    ASSERT_TRUE(makeAlarmDatabase(dir_.host() + "other.dat", {{.text = "marker new"}}));
    chosenFile = dir_.program() + "other.dat";
    // Outside copy-at-startup mode the chosen path goes into the settings, while the open database
    // and its path stay as they are.
    settings.databaseLocationMode = 1;
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, FilesTab);
        click(page, IDC_OPT_CHANGE);
        EXPECT_EQ(slot0Text(), "marker old");
        showTab(sheet, MiscTab);
        cancelSheet(sheet);
    }));
    EXPECT_EQ(std::string(settings.alarmDatabasePath), chosenFile);
    EXPECT_EQ(std::string(dataLocations.databasePath), dir_.program() + "sTokAlm.dat");
}

TEST_F(OptionsSheet, ExportAndImportAlarmsGoThroughACalendarFile) {
    // Both file dialogs get this answer, so Import reads what Export has just written.
    chosenFile = dir_.program() + "alarms.ics";
    EXPECT_TRUE(runModal(TOCKWISE_TITLE, showOptions, [&](HWND sheet) {
        HWND page = showTab(sheet, FilesTab);
        click(page, IDC_OPT_EXPORT);
        EXPECT_EQ(questionsAsked, "Exported 1 alarm to " + chosenFile + ".|");
        // The calendar's own alarm imports as a second copy of it.
        questionsAsked.clear();
        click(page, IDC_OPT_IMPORT);
        EXPECT_EQ(questionsAsked, "Imported 1 alarm.|");
        // A file that is no calendar adds nothing and says so.
        ASSERT_TRUE(writeFileBytes(dir_.host() + "alarms.ics", "not a calendar"));
        questionsAsked.clear();
        click(page, IDC_OPT_IMPORT);
        // rfind from position 0 finds the text only at the very start, so this checks the
        // beginning of the message and leaves the rest free; a failure prints all of it.
        EXPECT_EQ(questionsAsked.rfind("Nothing was imported.", 0), 0u) << questionsAsked;
        cancelSheet(sheet);
    }));
    // The original and one imported copy: the rejected file added no record. The copy took slot 1,
    // the first one after the original.
    EXPECT_EQ(countRecords(), 2);
    char text[300];
    EXPECT_EQ(std::string(readText(1, FieldAlarmText, text, sizeof text)), "marker old");
}

}  // namespace
