/*
 * Stores alarms through the fixture, runs executeAction on their slots and compares what the fakes
 * recorded: system calls in order, log lines, balloons and the state of DatabaseBusy. Some effects
 * outlive the call. A media window stays open until it is closed, and the wallpaper and time
 * synchronisation run on threads of their own, so tests close the window or poll before they
 * compare. Hooks in the fakes hold a call at a chosen point, which lets the concurrent cases run
 * in a known order.
 */
#include "actions/execute_action.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "actions/media.h"
#include "actions/shutdown.h"
#include "actions/wallpaper.h"
#include "alarm_fixture.h"

namespace {

using Calls = std::vector<std::string>;

class ExecuteActionTest : public AlarmFixture {
  protected:
    void SetUp() override {
        AlarmFixture::SetUp();
        // Drops whatever the base SetUp made the fake record, so a test's list begins with its own
        // calls.
        fakeOs.calls.clear();
    }
    void TearDown() override {
        // A wallpaper thread can still be running when the test body ends; it has to finish before
        // the base TearDown takes the state away.
        waitForWallpaper();
        AlarmFixture::TearDown();
    }
    // Polls 500 times at 2 ms, about a second, and gives up without a failure. A test that depends
    // on the change being over checks wallpaperBusy itself afterwards.
    static void waitForWallpaper() {
        for (int i = 0; i < 500 && wallpaperBusy; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
};

// Every action code with Log set: the system calls it makes and the lines it logs.
TEST_F(ExecuteActionTest, EachCodeMakesItsCallsAndLogsItsLine) {
    struct Case {
        uint32_t action;
        std::string target;
        Calls calls;
        std::vector<std::string> log;
    };
    // The media codes and ActionWindowOnly expect no log line even though the flag is set. The
    // four local shutdown codes take the privilege first and make the exit call last. Code 99 must
    // fall through without a call or a line.
    const Case cases[] = {
        {ActionPlayWaveFile, "C:\\w.wav", {"PlaySound C:\\w.wav"}, {"Tea"}},
        {ActionWaveOnly, "C:\\w.wav", {"PlaySound C:\\w.wav"}, {"Tea"}},
        {ActionRunFile,
         "C:\\go.exe",
         {"ShellOpen C:\\go.exe | -x"},
         {"Executed C:\\go.exe -\"Tea\""}},
        {ActionDefaultSound, "", {"Beep"}, {"Tea"}},
        {ActionWindowOnly, "C:\\w.wav", {}, {}},
        {ActionPlayMedia,
         "C:\\m.avi",
         {"MediaOpen C:\\m.avi -> 100", "MediaEnd 100", "MediaPlay 100"},
         {}},
        {ActionMediaWindow,
         "C:\\m.avi",
         {"MediaOpen C:\\m.avi -> 100", "MediaEnd 100", "MediaPlay 100"},
         {}},
        {ActionShutdown, "", {"EnablePrivilege", "CloseMeLast", "ExitWindows 1"}, {"Shutdown"}},
        {ActionReboot, "", {"EnablePrivilege", "CloseMeLast", "ExitWindows 2"}, {"Reboot"}},
        {ActionLogOff, "", {"EnablePrivilege", "CloseMeLast", "ExitWindows 0"}, {"Log Off"}},
        {ActionPowerOff, "", {"EnablePrivilege", "CloseMeLast", "ExitWindows 8"}, {"Power Off"}},
        {ActionRemoteShutdown,
         "FILESERVER",
         {"EnablePrivilege",
          "RemoteShutdown FILESERVER | Windows is about to be Slammed... | 10 | force 0 | restart "
          "0"},
         {"Remotely shutdown FILESERVER"}},
        {ActionRemoteRestart,
         "FILESERVER",
         {"EnablePrivilege",
          "RemoteShutdown FILESERVER | Windows is about to be Slammed... | 10 | force 0 | restart "
          "1"},
         {"Remotely restarted FILESERVER"}},
        {99, "C:\\w.wav", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        std::filesystem::remove(tmp.host() + "dLog.txt");
        // Closing records a MediaClose for a window left by the previous row, so it has to come
        // before the reset that empties the list. The second media row expects window 100 again,
        // not 101.
        closeMediaWindow();
        resetFakeOsActions();
        int32_t slot = addTestAlarm({.text = "Tea",
                                     .target = c.target,
                                     .parameters = "-x",
                                     .action = c.action,
                                     .flags = AlarmFlags::Log});
        executeAction(slot);
        EXPECT_EQ(fakeOs.calls, c.calls);
        EXPECT_EQ(logMessages(), c.log);
        // The database must be free again after each row, the unknown code included, or the next
        // action would wait for it.
        EXPECT_FALSE(DatabaseBusy);
    }
    closeMediaWindow();
}

TEST_F(ExecuteActionTest, WithoutLogFlagNothingIsLogged) {
    for (uint32_t action = 0; action < kActionCount; ++action) {
        // Their own tests below.
        if (action == ActionWallpaper || action == ActionSyncTime) continue;
        executeAction(addTestAlarm({.target = "NAME", .action = action}));
    }
    EXPECT_TRUE(logMessages().empty());
    // The media codes in the loop have left a window open.
    closeMediaWindow();
}

// The synchronisation thread starts and logs by its own level only. With no
// server configured it reaches no network and ends with its error line.
TEST_F(ExecuteActionTest, SyncTimeStartsTheSynchronisationWhichLogsByItsOwnLevel) {
    settings.syncLogLevel = 0;  // "Log All"
    executeAction(addTestAlarm({.text = "Tea", .action = ActionSyncTime}));
    // Waits up to about two seconds for the thread's line; if none comes, the loop just ends and
    // the comparison below fails on an empty list.
    for (int i = 0; i < 500 && logMessages().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    EXPECT_EQ(logMessages(), std::vector<std::string>{"Error Syncing"});
    EXPECT_TRUE(fakeOs.calls.empty());
    EXPECT_EQ(fakeBalloons(), std::vector<std::string>{
                                  "Tea | No time server answered; the clock was not changed."});
}

TEST_F(ExecuteActionTest, RunFileThatFailsLogsUnsuccessfully) {
    fakeOs.shellResult = 2;  // file not found
    executeAction(addTestAlarm({.text = "Backup",
                                .target = "C:\\missing.exe",
                                .action = ActionRunFile,
                                .flags = AlarmFlags::Log}));
    EXPECT_EQ(logMessages(),
              std::vector<std::string>{"Unsuccessfully Executed C:\\missing.exe -\"Backup\""});
}

TEST_F(ExecuteActionTest, RandomCodesPickFromTheFolderOrGoOnWithTheFolder) {
    ASSERT_TRUE(writeFileBytes(tmp.host() + "sounds/only.wav", "RIFF"));
    // The wave pick has to pass over this file, since the expected call names only.wav while both
    // are in the folder.
    ASSERT_TRUE(writeFileBytes(tmp.host() + "sounds/readme.txt", "x"));
    std::string folder = tmp.program() + "sounds";
    std::string empty = tmp.program() + "nothing";

    executeAction(addTestAlarm({.target = folder, .action = ActionRandomWave}));
    // This folder was never created. With nothing to pick, its own path is handed on as if it were
    // the file, which is what the expected calls show.
    executeAction(addTestAlarm({.target = empty, .action = ActionRandomWave}));
    // "/*.*" with a single file: that file (never "." or "..").
    std::filesystem::remove(tmp.host() + "sounds/readme.txt");
    executeAction(addTestAlarm({.target = folder, .parameters = "p", .action = ActionRandomFile}));
    executeAction(addTestAlarm({.target = empty, .action = ActionRandomFile}));
    // A .wav file also counts as media, so the same file is opened in the media window.
    executeAction(addTestAlarm({.target = folder, .action = ActionRandomMedia}));

    EXPECT_EQ(fakeOs.calls, (Calls{
                                "PlaySound " + folder + "\\only.wav",
                                "PlaySound " + empty,
                                "ShellOpen " + folder + "\\only.wav | p",
                                "ShellOpen " + empty + " | ",
                                "MediaOpen " + folder + "\\only.wav -> 100",
                                "MediaEnd 100",
                                "MediaPlay 100",
                            }));
    closeMediaWindow();
}

// A failed action still logs as before and tells the user once, in a tray
// balloon naming the alarm and the reason; one that works says nothing.
TEST_F(ExecuteActionTest, AFailureShowsOneBalloonAndStillLogs) {
    // here.wav exists and gone.wav does not; the texts folder exists but holds no .wav, and the
    // nothing folder is absent altogether. Together they separate the reasons a balloon can give.
    ASSERT_TRUE(writeFileBytes(tmp.host() + "here.wav", "RIFF"));
    ASSERT_TRUE(writeFileBytes(tmp.host() + "texts/a.txt", "x"));
    const std::string here = tmp.program() + "here.wav";
    const std::string gone = tmp.program() + "gone.wav";
    const std::string texts = tmp.program() + "texts";
    const std::string empty = tmp.program() + "nothing";
    struct Case {
        uint32_t action;
        std::string target;
        // As with ShellExecute, a result above 32 means success: rows with 42 run the file, and
        // rows with 2 report it as not found.
        intptr_t shellResult;
        // False makes the fake refuse to open the file, which separates a file that exists but
        // cannot be played from one that is missing.
        bool mediaOpens;
        std::string balloon;  // "" for none
        std::vector<std::string> log;
    } cases[] = {
        {ActionPlayWaveFile, here, 42, true, "", {"Bell"}},
        {ActionPlayWaveFile,
         gone,
         42,
         true,
         "Bell | The file \"" + gone + "\" was not found.",
         {"Bell"}},
        {ActionWaveOnly,
         gone,
         42,
         true,
         "Bell | The file \"" + gone + "\" was not found.",
         {"Bell"}},
        // The folder is the reason, not the folder then played as a file.
        {ActionRandomWave,
         texts,
         42,
         true,
         "Bell | The folder \"" + texts + "\" holds no .wav file.",
         {"Bell"}},
        {ActionRandomFile,
         empty,
         2,
         true,
         "Bell | The folder \"" + empty + "\" holds no file.",
         {"Unsuccessfully Executed " + empty + " -\"Bell\""}},
        {ActionRunFile, "C:\\go.exe", 42, true, "", {"Executed C:\\go.exe -\"Bell\""}},
        {ActionRunFile,
         "C:\\go.exe",
         2,
         true,
         "Bell | \"C:\\go.exe\" was not found.",
         {"Unsuccessfully Executed C:\\go.exe -\"Bell\""}},
        {ActionPlayMedia, gone, 42, true, "Bell | The file \"" + gone + "\" was not found.", {}},
        {ActionMediaWindow,
         here,
         42,
         false,
         "Bell | \"" + here + "\" could not be opened for playing.",
         {}},
        {ActionPlayMedia, here, 42, true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " " + c.target);
        std::filesystem::remove(tmp.host() + "dLog.txt");
        closeMediaWindow();
        resetFakeOsActions();
        // Balloons are compared as a whole list, so those of the previous row have to be gone.
        resetFakePlatform();
        // Set after the two resets, which could otherwise undo them.
        fakeOs.shellResult = c.shellResult;
        fakeOs.mediaOpens = c.mediaOpens;
        executeAction(addTestAlarm(
            {.text = "Bell", .target = c.target, .action = c.action, .flags = AlarmFlags::Log}));
        const std::vector<std::string> balloons = fakeBalloons();
        if (c.balloon.empty()) {
            // The message after the check is evaluated only when the check fails, so balloons[0]
            // is never read from an empty list.
            EXPECT_TRUE(balloons.empty()) << balloons[0];
        } else {
            EXPECT_EQ(balloons, std::vector<std::string>{c.balloon});
        }
        EXPECT_EQ(logMessages(), c.log);
        EXPECT_FALSE(DatabaseBusy);
    }
    closeMediaWindow();
}

TEST_F(ExecuteActionTest, NewMediaClosesThePlayingWindow) {
    // The fake reports this as the end position of the media, and it must arrive in
    // mediaPlayer.length.
    fakeOs.mediaEnd = 777;
    executeAction(addTestAlarm({.target = "a.mp3", .action = ActionPlayMedia}));
    EXPECT_EQ(mediaPlayer.window, 100u);
    EXPECT_EQ(mediaPlayer.length, 777u);
    executeAction(addTestAlarm({.target = "b.mp3", .action = ActionMediaWindow}));
    // The second start opens window 101 and closes 100, so two windows never stay open together.
    EXPECT_EQ(fakeOsCallsStartingWith("MediaClose"), Calls{"MediaClose 100"});
    EXPECT_EQ(mediaPlayer.window, 101u);

    // Closing puts both fields back to their idle values; that is how the second close below knows
    // there is nothing to do and makes no call.
    closeMediaWindow();
    EXPECT_EQ(mediaPlayer.window, kNoMedia);
    EXPECT_EQ(mediaPlayer.length, 0u);
    closeMediaWindow();  // nothing left to close
    EXPECT_EQ(fakeOsCallsStartingWith("MediaClose"), (Calls{"MediaClose 100", "MediaClose 101"}));
}

// Two media starts at once (a Play Media and a Media Window dialog): one
// window is left playing and every other window opened is closed.
TEST_F(ExecuteActionTest, TwoMediaStartsAtOnceLeaveOneWindowAndNoOrphan) {
    std::atomic<int> opening{0};
    // Each open counts itself and then waits for the other, so both threads are inside the call
    // before either has a window to store. Starts that ran strictly one after the other would wait
    // here for ever.
    fakeOs.onOpenMedia = [&] {
        ++opening;
        while (opening.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::thread first([] { startMedia("a.mp3"); });
    std::thread second([] { startMedia("b.mp3"); });
    first.join();
    second.join();
    // The hook refers to the local counter and must not outlive it.
    fakeOs.onOpenMedia = nullptr;
    ASSERT_EQ(fakeOsCallsStartingWith("MediaOpen").size(), 2u);
    EXPECT_EQ(fakeOsCallsStartingWith("MediaClose").size(), 1u) << "the replaced window is closed";
    EXPECT_TRUE(mediaPlaying());
    closeMediaWindow();
    // Two windows opened and two closed: neither start left one behind.
    EXPECT_EQ(fakeOsCallsStartingWith("MediaClose").size(), 2u);
}

TEST_F(ExecuteActionTest, FinishedMediaIsClosedWhenTheTrayLooks) {
    fakeOs.mediaEnd = 900;
    executeAction(addTestAlarm({.target = "a.mp3", .action = ActionPlayMedia}));
    // Position 450 of 900 is halfway, so the window stays and the result is true. At 900 the
    // position has reached the end, the window is closed and the result is false.
    fakeOs.mediaPosition = 450;
    EXPECT_TRUE(closeMediaWindowIfFinished());
    EXPECT_TRUE(mediaPlaying());
    fakeOs.mediaPosition = 900;
    EXPECT_FALSE(closeMediaWindowIfFinished());
    EXPECT_FALSE(mediaPlaying());
}

TEST_F(ExecuteActionTest, WallpaperChangesOnItsThreadAndASecondChangeMeanwhileIsDropped) {
    ASSERT_TRUE(writeFileBytes(tmp.host() + "walls/sea.bmp", "BM"));
    // Not a bitmap, so sea.bmp is the only file that can be chosen and the expected path is
    // certain.
    ASSERT_TRUE(writeFileBytes(tmp.host() + "walls/notes.txt", "x"));
    std::string folder = tmp.program() + "walls";
    std::string chosen = folder + "\\sea.bmp";

    // Hold the first change inside the system call until the second alarm ran.
    std::atomic<bool> hold{true};
    fakeOs.onSetWallpaper = [&] {
        while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    int32_t slot =
        addTestAlarm({.target = folder, .action = ActionWallpaper, .flags = AlarmFlags::Log});
    executeAction(slot);
    // executeAction has returned while its thread is still held in the system call, and the flag
    // shows the wallpaper as claimed.
    EXPECT_TRUE(wallpaperBusy);
    // Finds the flag set and gives up: the change is neither queued nor logged, which is why one
    // pair of calls and one line are expected below.
    executeAction(slot);
    // Has to come before the wait, which would otherwise run out with the thread still held.
    hold = false;
    waitForWallpaper();
    ASSERT_FALSE(wallpaperBusy);

    EXPECT_EQ(fakeOs.calls, (Calls{"SetWallpaper " + chosen, "StoreWallpaper " + chosen}));
    EXPECT_EQ(logMessages(), std::vector<std::string>{"Wallpaper Change"});

    // A folder without bitmaps changes nothing, and the flag comes back down.
    fakeOs.calls.clear();
    executeAction(addTestAlarm({.target = tmp.program() + "none", .action = ActionWallpaper}));
    waitForWallpaper();
    EXPECT_FALSE(wallpaperBusy);
    EXPECT_TRUE(fakeOs.calls.empty());
}

// No thread to be had: the claim on the wallpaper is given back, so the next
// alarm's change can run, and the failure is noted.
TEST_F(ExecuteActionTest, WallpaperThreadThatCannotStartGivesTheClaimBack) {
    ASSERT_TRUE(writeFileBytes(tmp.host() + "walls/sea.bmp", "BM"));
    const int32_t slot =
        addTestAlarm({.target = tmp.program() + "walls", .action = ActionWallpaper});
    fakeOs.threadsFail = true;
    executeAction(slot);
    EXPECT_FALSE(wallpaperBusy);
    // The whole trace is compared, so code 3 must have been recorded once and no other code with
    // it.
    EXPECT_STREQ(errorTrace.codes, "3");
    EXPECT_TRUE(fakeOs.calls.empty());

    fakeOs.threadsFail = false;
    executeAction(slot);
    waitForWallpaper();
    // The two calls are the setting and the storing of the wallpaper, as in the test above.
    EXPECT_EQ(fakeOs.calls.size(), 2u) << "the next change runs";
}

TEST_F(ExecuteActionTest, WaitsForTheDatabaseAndHoldsItWhileItRuns) {
    int32_t slot = addTestAlarm({.action = ActionDefaultSound});
    DatabaseBusy = true;
    int polls = 0;
    // Plays the other holder from inside the wait: the first two polls find the database still
    // taken, and the third releases it, so the action goes ahead after three sleeps of 100 ms.
    fake.onSleep = [&](uint32_t ms) {
        EXPECT_EQ(ms, 100u);
        EXPECT_TRUE(fakeOs.calls.empty());  // nothing runs while another holder has it
        if (++polls == 3) releaseDatabase();
    };
    executeAction(slot);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(fakeOs.calls, Calls{"Beep"});
    EXPECT_FALSE(DatabaseBusy);
}

// Opening the media window may wait for the main thread; the flag is given
// back first so that a main thread waiting for it cannot hold the window up.
TEST_F(ExecuteActionTest, MediaWindowOpensWithTheDatabaseFree) {
    std::vector<bool> busyAtOpen;
    // Samples the flag at the moment the window opens; a check after executeAction could not tell
    // whether it was released before or after.
    fakeOs.onOpenMedia = [&] { busyAtOpen.push_back(DatabaseBusy.load()); };
    // ActionRandomMedia finds no folder at this path and goes on with the path itself, so each of
    // the three codes opens one window and adds one sample.
    for (uint32_t action : {ActionPlayMedia, ActionMediaWindow, ActionRandomMedia})
        executeAction(addTestAlarm({.target = "C:\\clip.avi", .action = action}));
    EXPECT_EQ(busyAtOpen, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(DatabaseBusy);
}

TEST_F(ExecuteActionTest, RemoteShutdownWithoutANameNeverAsksThisComputer) {
    // Appears as "force 1" in the second call; the table of action codes above ran with "force 0".
    settings.forceCloseOnShutdown = 1;
    // Windows takes an empty computer name to mean the local machine, so the call must be left out
    // altogether. The log line is still written, ending in the blank where the name would be.
    executeAction(addTestAlarm({.action = ActionRemoteShutdown, .flags = AlarmFlags::Log}));
    EXPECT_TRUE(fakeOsCallsStartingWith("RemoteShutdown").empty());
    EXPECT_EQ(logMessages(), std::vector<std::string>{"Remotely shutdown "});

    executeAction(addTestAlarm({.target = "PC2", .action = ActionRemoteRestart}));
    EXPECT_EQ(
        fakeOsCallsStartingWith("RemoteShutdown"),
        Calls{"RemoteShutdown PC2 | Windows is about to be Slammed... | 10 | force 1 | restart 1"});
}

}  // namespace
