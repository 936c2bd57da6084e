// End to end with the real Tockwise.exe: commands given to a second start
// reach the running instance (or start one in the tray), malformed ones are
// refused with a message naming the fault and a non-zero exit code.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "program_files.h"
#include "schedule/alarm_exchange.h"
#include "storage/alarm_record.h"
#include "storage/record_file.h"
#include "win_driver.h"

namespace {

// Each test works with two processes: instance_, which stays running, and second_, a later start
// that hands over its command. A null hProcess marks a member that owns no handles, and TearDown
// relies on this to close each handle once.
class RemoteCommands : public ::testing::Test {
  protected:
    // Without its data folder the program's next start is a first run.
    void SetUp() override { removeFolder(dataFolder()); }
    void TearDown() override {
        for (PROCESS_INFORMATION* p : {&instance_, &second_}) {
            if (!p->hProcess) continue;
            // A wait of zero only asks whether the process is still running. Termination is not
            // immediate, so the second wait lets it end before its files are deleted below.
            if (WaitForSingleObject(p->hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(p->hProcess, 1);
                WaitForSingleObject(p->hProcess, kDriverWaitMs);
            }
            CloseHandle(p->hThread);
            CloseHandle(p->hProcess);
            *p = {};
        }
        DeleteFileA(calendarPath().c_str());
        removeFolder(dataFolder());
    }

    // Starts the program with its quoted path as the first argument, so spaces in the path do not
    // split it. The caller owns both handles in the result.
    static PROCESS_INFORMATION launch(const std::string& arguments) {
        const std::string exe = exeWindowsPath();
        std::string commandLine = "\"" + exe + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION p{};
        EXPECT_TRUE(CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &p));
        return p;
    }

    // Starts the instance that later starts talk to, and waits for its window.
    void startInstance(const std::string& arguments = "/q") {
        instance_ = launch(arguments);
        ASSERT_TRUE(waitFor([&] { return findWindow({instance_.dwProcessId, "AlarmBox"}); }));
        // The window can exist before the program handles messages; this waits until it is idle
        // for input.
        WaitForInputIdle(instance_.hProcess, kDriverWaitMs);
    }

    // A second start with the arguments: its exit code, or -1 when it did not end.
    DWORD second(const std::string& arguments) {
        second_ = launch(arguments);
        // Becomes 4294967295, so a start that hangs fails the callers' comparison with 0.
        DWORD code = static_cast<DWORD>(-1);
        if (WaitForSingleObject(second_.hProcess, kDriverWaitMs) == WAIT_OBJECT_0)
            GetExitCodeProcess(second_.hProcess, &code);
        CloseHandle(second_.hThread);
        CloseHandle(second_.hProcess);
        // Cleared so that TearDown does not close the same handles again.
        second_ = {};
        return code;
    }

    // The alarms of the database as the program has written it, from a copy.
    static std::vector<AlarmValues> storedAlarms() {
        // Reading a copy avoids opening the database that the program is using. When the copy
        // cannot be opened the list is empty, which callers inside waitFor take as "not yet" and
        // try again.
        const std::string copy = dataFolder() + "remote copy.dat";
        CopyFileA((dataFolder() + "sTokAlm.dat").c_str(), copy.c_str(), FALSE);
        std::vector<AlarmValues> alarms;
        if (openFile(kNoFile, copy.c_str(), false) != kNoFile) {
            alarms = readAllAlarms();
            closeFile(recordFile.file);
        }
        DeleteFileA(copy.c_str());
        return alarms;
    }

    // The pointer leads into the given vector and is valid only as long as that is; with a
    // temporary, copy the record in the same expression or just test for null.
    static const AlarmValues* withText(const std::vector<AlarmValues>& alarms,
                                       const std::string& text) {
        for (const AlarmValues& a : alarms)
            if (a.text == text) return &a;
        return nullptr;
    }

    static std::string calendarPath() {
        char folder[MAX_PATH] = {};
        GetTempPathA(sizeof folder, folder);
        // The space in the name makes the quotes around the path in /export and /import matter.
        return std::string(folder) + "tockwise remote.ics";
    }

    PROCESS_INFORMATION instance_{}, second_{};
};

TEST_F(RemoteCommands, AddExportAndImportReachTheRunningInstance) {
    startInstance();
    ASSERT_EQ(second("/add \"2030-01-02 03:04\" \"From the command line\" /every=2 Days"), 0u);
    // The running instance writes the alarm, so it may reach the file after the second start has
    // ended; hence the polling.
    ASSERT_TRUE(waitFor([] { return withText(storedAlarms(), "From the command line"); }));
    const AlarmValues added = *withText(storedAlarms(), "From the command line");
    TimeValue expected = 0;
    civilToTime(CivilTime{2030, 1, 0, 2, 3, 4, 0, 0}, &expected);
    EXPECT_EQ(added.time, expected);
    EXPECT_EQ(added.repeatType, RepeatEvery);
    EXPECT_EQ(added.repeatInterval, 2u);
    EXPECT_EQ(added.repeatUnit, UnitDays);
    EXPECT_EQ(added.action, ActionWindowOnly);

    // The file is read with no further wait, so the export has to be complete when the second
    // start ends.
    ASSERT_EQ(second("/export=\"" + calendarPath() + "\""), 0u);
    std::ifstream in(calendarPath(), std::ios::binary);
    std::stringstream exported;
    exported << in.rdbuf();
    // Closed before the same path is written again below; the block there likewise closes its
    // stream before the import reads the file.
    in.close();
    EXPECT_NE(exported.str().find("SUMMARY:From the command line\r\n"), std::string::npos);
    EXPECT_NE(exported.str().find("RRULE:FREQ=DAILY;INTERVAL=2\r\n"), std::string::npos);

    {
        std::ofstream out(calendarPath(), std::ios::binary | std::ios::trunc);
        out << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VEVENT\r\n"
               "UID:1@x\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20310405T060708\r\n"
               "SUMMARY:Imported\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }
    ASSERT_EQ(second("/import=\"" + calendarPath() + "\""), 0u);
    ASSERT_TRUE(waitFor([] { return withText(storedAlarms(), "Imported"); }));
    EXPECT_EQ(storedAlarms().size(), 3u);  // the first start's own alarm and these two
}

TEST_F(RemoteCommands, AMalformedCommandIsRefusedNamingItsFault) {
    startInstance();
    // Uses launch, not second(), because this process stays open until its message is answered.
    second_ = launch("/add \"soon\" \"x\"");
    HWND box = nullptr;
    // The box exists a moment before its text does: wait for the text itself.
    ASSERT_TRUE(waitFor([&] {
        // #32770 is the window class of standard dialogs. The box is looked up afresh on each try.
        box = findWindow({second_.dwProcessId, "#32770"});
        return box && dialogText(box).find("is not a time") != std::string::npos;
    })) << (box ? dialogText(box) : "no box");
    EXPECT_NE(dialogText(box).find("\"soon\" is not a time"), std::string::npos) << dialogText(box);
    // Posted, not sent, so the test does not wait inside the dialog's own handling.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(second_.hProcess, kDriverWaitMs), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(second_.hProcess, &code);
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(storedAlarms().size(), 1u);  // nothing added
}

TEST_F(RemoteCommands, WithNoInstanceRunningTheCommandStartsOneInTheTray) {
    // Not the first run, which shows the window whatever the switches say.
    startInstance();
    DWORD_PTR answer = 0;
    // Asks the instance to end as a closing Windows session would. The timeout keeps a hung window
    // from blocking the test.
    SendMessageTimeoutA(findWindow({instance_.dwProcessId, "AlarmBox"}), WM_QUERYENDSESSION, 0, 0,
                        SMTO_ABORTIFHUNG, kDriverWaitMs, &answer);
    ASSERT_EQ(WaitForSingleObject(instance_.hProcess, kDriverWaitMs), WAIT_OBJECT_0);
    // startInstance overwrites instance_, so the old handles must be closed first.
    CloseHandle(instance_.hThread);
    CloseHandle(instance_.hProcess);

    startInstance("/add \"2030-05-06 07:08\" \"First of all\"");
    HWND window = findWindow({instance_.dwProcessId, "AlarmBox"});
    // The window has been created but stays hidden, which is how a start in the tray shows here.
    EXPECT_FALSE(IsWindowVisible(window));
    ASSERT_TRUE(waitFor([] { return withText(storedAlarms(), "First of all"); }));
}

}  // namespace
