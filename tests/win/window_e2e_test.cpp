// End to end with the real Tockwise.exe, hidden in the tray: the tray menu
// offers "Add Alarm"; the editor it opens is filled in and saved; the list
// shows the new row; the alarm fires on time; snoozing it writes a "Delete
// After" copy, which fires in its turn once the editor has moved it close.
// And a "Just Once" alarm that ran stays run when a column sort moves it.
// And a sleep: the program's thread stops between the suspend and the resume
// broadcasts while a daily alarm falls due; after the resume it runs once.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_files.h"
#include "platform/clock.h"
#include "program_files.h"
#include "resource.h"
#include "storage/alarm_record.h"
#include "storage/record_file.h"
#include "ui/presentation/main_children.h"
#include "util/time_value.h"
#include "win_driver.h"

namespace {

// Messages whose parameter points into the receiver's memory.
class RemoteMemory {
  public:
    RemoteMemory(HANDLE process, size_t size) : process_(process), size_(size) {
        at_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteMemory() { VirtualFreeEx(process_, at_, 0, MEM_RELEASE); }
    void* at() const { return at_; }
    void write(const void* data, size_t size, size_t offset = 0) {
        WriteProcessMemory(process_, static_cast<char*>(at_) + offset, data, size, nullptr);
    }
    void read(void* data, size_t size, size_t offset = 0) const {
        ReadProcessMemory(process_, static_cast<char*>(at_) + offset, data, size, nullptr);
    }

  private:
    HANDLE process_;
    size_t size_;
    void* at_;
};

std::string listCell(HANDLE process, HWND list, int row, int column) {
    RemoteMemory memory(process, sizeof(LVITEMA) + 300);
    LVITEMA item{};
    item.iSubItem = column;
    item.cchTextMax = 300;
    item.pszText = static_cast<char*>(memory.at()) + sizeof(LVITEMA);
    memory.write(&item, sizeof item);
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(memory.at()));
    char text[300] = {};
    memory.read(text, sizeof text - 1, sizeof(LVITEMA));
    return text;
}

void setPickers(HANDLE process, HWND editor, const SYSTEMTIME& time) {
    RemoteMemory memory(process, sizeof time);
    memory.write(&time, sizeof time);
    for (int id : {IDC_EDIT_TIME, IDC_EDIT_DATE}) {
        SendDlgItemMessageA(editor, id, DTM_SETSYSTEMTIME, GDT_VALID,
                            reinterpret_cast<LPARAM>(memory.at()));
    }
}

SYSTEMTIME localIn(int seconds) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME file;
    SystemTimeToFileTime(&now, &file);
    ULARGE_INTEGER value{{file.dwLowDateTime, file.dwHighDateTime}};
    value.QuadPart += static_cast<ULONGLONG>(seconds) * 10'000'000ULL;
    file = {value.LowPart, value.HighPart};
    SYSTEMTIME later;
    FileTimeToSystemTime(&file, &later);
    later.wMilliseconds = 0;
    return later;
}

// The database as the program has written it, read from a copy.
struct DatabaseCopy {
    explicit DatabaseCopy(const std::string& folder) {
        path = folder + "e2e copy.dat";
        CopyFileA((folder + "sTokAlm.dat").c_str(), path.c_str(), FALSE);
        openFile(kNoFile, path.c_str(), false);
    }
    ~DatabaseCopy() {
        closeFile(recordFile.file);
        DeleteFileA(path.c_str());
    }
    std::string path;
};

class TrayToAlarm : public ::testing::Test {
  protected:
    void SetUp() override { removeFolder(dataFolder()); }
    void TearDown() override {
        if (run_.hProcess) {
            if (WaitForSingleObject(run_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(run_.hProcess, 1);
                WaitForSingleObject(run_.hProcess, kDriverWaitMs);
            }
            CloseHandle(run_.hThread);
            CloseHandle(run_.hProcess);
        }
        removeFolder(dataFolder());
    }

    void start(const std::string& arguments) {
        const std::string exe = exeWindowsPath();
        std::string commandLine = "\"" + exe + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        ASSERT_TRUE(CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &run_));
        ASSERT_TRUE(waitFor([&] {
            return (main_ = findWindow({run_.dwProcessId, "AlarmBox"})) != nullptr;
        }));
        WaitForInputIdle(run_.hProcess, kDriverWaitMs);
    }

    void stop() {
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(main_, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, kDriverWaitMs,
                            &answer);
        WaitForSingleObject(run_.hProcess, kDriverWaitMs);
        CloseHandle(run_.hThread);
        CloseHandle(run_.hProcess);
        run_ = {};
    }

    HWND dialog(const char* title, int controlId) {
        return waitForWindow({run_.dwProcessId, "#32770", title, controlId, true});
    }

    // The tray menu, shown by a right click on the icon, then closed. (Wine
    // keeps menus per process, so its entries are checked in-process.)
    bool trayMenuShows() {
        PostMessageA(main_, WM_USER + 5, 0, WM_RBUTTONDOWN);
        HWND popup = nullptr;
        waitFor([&] {
            return (popup = findWindow(
                        {.process = run_.dwProcessId, .className = "#32768", .visible = true}));
        });
        if (!popup) return false;
        PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(main_, WM_CANCELMODE, 0, 0);
        return waitFor([&] { return !IsWindowVisible(popup); });
    }

    bool listHasRowWithText(const std::string& text) {
        HWND list = FindWindowExA(main_, nullptr, WC_LISTVIEWA, nullptr);
        const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
            if (listCell(run_.hProcess, list, row, 4) == text) return true;
        }
        return false;
    }

    PROCESS_INFORMATION run_{};
    HWND main_ = nullptr;
};

TEST_F(TrayToAlarm, AddFromTheTrayFiresOnTimeAndItsSnoozeCopyFiresAgain) {
    // A first run makes the data files; the second starts hidden, as at log-on.
    start("");
    stop();
    start("/q");
    ASSERT_FALSE(IsWindowVisible(main_));

    ASSERT_TRUE(trayMenuShows());
    PostMessageA(main_, WM_COMMAND, 2012, 0);  // its "Add Alarm"

    HWND editor = dialog("Alarm Details", IDC_EDIT_ACTION);
    ASSERT_NE(editor, nullptr) << "the editor did not open";
    const SYSTEMTIME due = localIn(8);
    setPickers(run_.hProcess, editor, due);
    SendDlgItemMessageA(editor, IDC_EDIT_TEXT, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>("Stretch your legs"));
    SendDlgItemMessageA(editor, IDC_EDIT_ACTION, CB_SETCURSEL, ActionWindowOnly, 0);
    PostMessageA(editor, WM_COMMAND, MAKEWPARAM(IDC_EDIT_ACTION, CBN_SELCHANGE), 0);
    PostMessageA(editor, WM_COMMAND, 1, 0);  // Save and Close
    ASSERT_TRUE(waitFor([&] { return !IsWindow(editor); }));

    // Hidden, the window has no clock tick to refill its list: the rows come
    // when it is shown; then it goes back to the tray.
    PostMessageA(main_, WM_COMMAND, 2003, 0);  // the tray's "Alarms..."
    EXPECT_TRUE(waitFor([&] { return listHasRowWithText("Stretch your legs"); }));
    SendMessageTimeoutA(main_, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kDriverWaitMs, nullptr);
    ASSERT_FALSE(IsWindowVisible(main_));

    HWND notification = dialog("Tockwise 1.27", IDC_NOTIFY_SLOT);
    ASSERT_NE(notification, nullptr) << "the alarm did not fire";
    FILETIME dueFile, firedFile;
    SystemTimeToFileTime(&due, &dueFile);
    SYSTEMTIME fired;
    GetLocalTime(&fired);
    SystemTimeToFileTime(&fired, &firedFile);
    const LONGLONG lateMs =
        ((static_cast<LONGLONG>(firedFile.dwHighDateTime) << 32 | firedFile.dwLowDateTime) -
         (static_cast<LONGLONG>(dueFile.dwHighDateTime) << 32 | dueFile.dwLowDateTime)) /
        10000;
    EXPECT_GE(lateMs, 0) << "fired early";
    EXPECT_LT(lateMs, 1500) << "fired late";

    // Snooze: a "Delete After" copy at the snooze time; the alarm itself stays.
    PostMessageA(notification, WM_COMMAND, MAKEWPARAM(IDC_NOTIFY_SNOOZE, BN_CLICKED), 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(notification); }));
    int32_t copySlot = -1;
    {
        DatabaseCopy copy(dataFolder());
        for (int32_t slot = firstRecord(); slot != -1; slot = nextRecord(slot)) {
            if (readNumber(slot, FieldRepeatType) == RepeatDeleteAfter) copySlot = slot;
            if (nextRecord(slot) == slot) break;
        }
        ASSERT_NE(copySlot, -1) << "no snooze copy";
        char text[300];
        EXPECT_STREQ(readText(copySlot, FieldAlarmText, text, sizeof text), "Stretch your legs");
        EXPECT_GT(readAlarmTime(copySlot), localNowValue() + 4 * kTimeMinute);
        EXPECT_EQ(ordinalOf(copySlot), 3) << "after the first run's alarm and the new one";
    }

    // Waiting minutes is for people: the editor moves the copy to a few
    // seconds from now, and it fires as the "Delete After" alarm it is.
    PostMessageA(main_, WM_COMMAND, 10, 0);  // Goto
    HWND box = dialog("Tockwise 1.27", IDC_BOX_INPUT);
    ASSERT_NE(box, nullptr);
    SendDlgItemMessageA(box, IDC_BOX_INPUT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("3"));
    PostMessageA(box, WM_COMMAND, IDC_BOX_BUTTON1, 0);
    editor = dialog("Alarm Details", IDC_EDIT_ACTION);
    ASSERT_NE(editor, nullptr);
    setPickers(run_.hProcess, editor, localIn(6));
    PostMessageA(editor, WM_COMMAND, 1, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(editor); }));

    notification = dialog("Tockwise 1.27", IDC_NOTIFY_SLOT);
    ASSERT_NE(notification, nullptr) << "the snooze copy did not fire";
    EXPECT_EQ(GetDlgItemInt(notification, IDC_NOTIFY_SLOT, nullptr, FALSE),
              static_cast<UINT>(copySlot));
    PostMessageA(notification, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(notification); }));
    // Its end deletes it.
    EXPECT_TRUE(waitFor([&] {
        DatabaseCopy copy(dataFolder());
        return getStatus(copySlot) == StatusDeleted;
    }));
    stop();
}

// A "Just Once" alarm runs; then "View All" is sorted by its text column,
// which moves that alarm to a higher slot. The rescan after the sort must not
// run it a second time.
TEST_F(TrayToAlarm, SortingAfterAJustOnceAlarmRanDoesNotRunItAgain) {
    start("");  // the data files of a first run
    stop();
    TimeValue due;
    const SYSTEMTIME dueTime = localIn(8);
    ASSERT_TRUE(civilToTime({dueTime.wYear, dueTime.wMonth, dueTime.wDayOfWeek, dueTime.wDay,
                             dueTime.wHour, dueTime.wMinute, dueTime.wSecond, 0},
                            &due));
    ASSERT_TRUE(makeAlarmDatabase(
        dataFolder() + "sTokAlm.dat",
        {zeroAlarm(),
         {.time = due, .text = "z ran first", .action = ActionWindowOnly},
         {.time = due + kTimeHour, .text = "a later one", .action = ActionWindowOnly}}));
    start("");
    HWND toolbar = FindWindowExA(main_, nullptr, TOOLBARCLASSNAMEA, nullptr);
    HWND views = FindWindowExA(toolbar, nullptr, "ComboBox", nullptr);
    ASSERT_NE(views, nullptr);
    SendMessageA(views, CB_SETCURSEL, 1, 0);  // "View All"
    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(kViewListId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(views));
    ASSERT_TRUE(waitFor([&] { return listHasRowWithText("z ran first"); }));

    HWND notification = dialog("Tockwise 1.27", IDC_NOTIFY_SLOT);
    ASSERT_NE(notification, nullptr) << "the alarm did not fire";
    EXPECT_EQ(GetDlgItemInt(notification, IDC_NOTIFY_SLOT, nullptr, FALSE), 1u);
    PostMessageA(notification, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(notification); }));

    // A click on the header of the text column.
    HWND list = FindWindowExA(main_, nullptr, WC_LISTVIEWA, nullptr);
    HWND header = FindWindowExA(list, nullptr, WC_HEADERA, nullptr);
    ASSERT_NE(header, nullptr);
    RemoteMemory memory(run_.hProcess, sizeof(RECT));
    ASSERT_TRUE(SendMessageA(header, HDM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(memory.at())));
    RECT column{};
    memory.read(&column, sizeof column);
    const LPARAM at =
        MAKELPARAM((column.left + column.right) / 2, (column.top + column.bottom) / 2);
    PostMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(header, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(waitFor([&] {
        DatabaseCopy copy(dataFolder());
        char text[300];
        return getStatus(2) == StatusInUse &&
               std::string(readText(2, FieldAlarmText, text, sizeof text)) == "z ran first";
    })) << "the sort did not move the alarm";

    // The rescan follows the sort within a second or two; give it time.
    Sleep(4000);
    EXPECT_EQ(findWindow({run_.dwProcessId, "#32770", "Tockwise 1.27", IDC_NOTIFY_SLOT, true}),
              nullptr)
        << "the alarm that ran fired again after the sort";
    stop();
}

TEST_F(TrayToAlarm, ADailyAlarmDueDuringASleepRunsOnceOnResume) {
    start("");
    stop();
    // A daily alarm a few seconds ahead, beside the zero alarm of slot 0.
    const TimeValue due = localNowValue() + 10 * kTimeSecond;
    ASSERT_TRUE(makeAlarmDatabase(dataFolder() + "sTokAlm.dat", {zeroAlarm(),
                                                                 {.repeatType = RepeatEvery,
                                                                  .time = due,
                                                                  .repeatInterval = 1,
                                                                  .text = "Water the plants",
                                                                  .action = ActionWindowOnly,
                                                                  .repeatUnit = UnitDays}}));
    start("/q");
    // Past the start-up's replay (its scan comes 2 s after the start), the
    // alarm armed in normal operation.
    Sleep(3500);

    // The machine sleeps: the suspend broadcast, then nothing runs (the
    // program's thread stopped) until after the alarm's time.
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(main_, WM_POWERBROADCAST, PBT_APMSUSPEND, 0, SMTO_ABORTIFHUNG,
                                    kDriverWaitMs, &answer));
    ASSERT_NE(SuspendThread(run_.hThread), static_cast<DWORD>(-1));
    while (localNowValue() < due + 2 * kTimeSecond) Sleep(100);
    ASSERT_EQ(findWindow({run_.dwProcessId, "#32770", "Tockwise 1.27", IDC_NOTIFY_SLOT, true}),
              nullptr)
        << "the alarm ran during the sleep";
    // Wakes: the resume broadcast is in the queue before any timer.
    PostMessageA(main_, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    ResumeThread(run_.hThread);

    HWND notification = dialog("Tockwise 1.27", IDC_NOTIFY_SLOT);
    ASSERT_NE(notification, nullptr) << "the alarm due during the sleep did not run";
    EXPECT_EQ(GetDlgItemInt(notification, IDC_NOTIFY_SLOT, nullptr, FALSE), 1u);
    PostMessageA(notification, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(notification); }));

    // Once: no second notification, and the alarm has moved to tomorrow.
    EXPECT_FALSE(waitFor(
        [&] {
            return findWindow({run_.dwProcessId, "#32770", "Tockwise 1.27", IDC_NOTIFY_SLOT, true});
        },
        3000));
    EXPECT_TRUE(waitFor([&] {
        DatabaseCopy copy(dataFolder());
        return readAlarmTime(1) == due + kTimeDay;
    }));
    stop();
}

// "/r" ends a hidden program by itself (timer 3, every 20 s), but never
// under an open editor: the text typed into it survives the timer, and once
// the editor is closed the program ends at the next one.
TEST_F(TrayToAlarm, AutoExitWaitsForTheEditorOpenedFromTheTray) {
    start("");
    stop();
    const DWORD started = GetTickCount();
    start("/q /r");
    ASSERT_FALSE(IsWindowVisible(main_));
    PostMessageA(main_, WM_COMMAND, 2012, 0);  // the tray's "Add Alarm"
    HWND editor = dialog("Alarm Details", IDC_EDIT_ACTION);
    ASSERT_NE(editor, nullptr) << "the editor did not open";
    SendDlgItemMessageA(editor, IDC_EDIT_TEXT, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>("Half typed"));

    // Past the first automatic end.
    const DWORD firstEnd = 20000 + 2000;
    const DWORD elapsed = GetTickCount() - started;
    if (elapsed < firstEnd) Sleep(firstEnd - elapsed);
    ASSERT_EQ(WaitForSingleObject(run_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the program ended under the open editor";
    ASSERT_TRUE(IsWindow(editor));
    EXPECT_EQ(itemText(editor, IDC_EDIT_TEXT), "Half typed");

    PostMessageA(editor, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(editor); }));
    EXPECT_EQ(WaitForSingleObject(run_.hProcess, 25000), static_cast<DWORD>(WAIT_OBJECT_0))
        << "nothing open any more: the next timer ends it";
}

}  // namespace
