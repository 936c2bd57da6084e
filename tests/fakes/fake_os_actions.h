#pragma once
// Recording stand-ins for the OS services the alarm actions use: sounds, the
// shell, the media window, the wallpaper, random bytes and the power requests.
// Every call is appended to fakeOs.calls as one readable line, in order, so a
// test compares what an action did with a short list. Nothing here ever
// reaches the real system.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct FakeOsActions {
    // "PlaySound <path>", "Beep", "ShellOpen <file> | <parameters>",
    // "MediaOpen <path>" (-> handle), "MediaEnd <h>", "MediaPlay <h>",
    // "MediaPosition <h>", "MediaClose <h>", "SetWallpaper <path>",
    // "StoreWallpaper <path>", "EnablePrivilege", "CloseMeLast",
    // "ExitWindows <flags>", "RemoteShutdown <name> | <message> | <seconds> |
    // force <0/1> | restart <0/1>".
    std::vector<std::string> calls;

    intptr_t shellResult = 42;        // what platformShellOpen returns
    uint32_t mediaEnd = 5000;         // what the media window reports as its end
    uint32_t mediaPosition = 0;       // and as its position
    uintptr_t nextMediaHandle = 100;  // handles given out, counting up
    bool mediaOpens = true;           // false: platformOpenMedia fails (-> 0)

    bool randomAvailable = true;        // platformRandomBytes succeeds
    std::deque<uint32_t> randomValues;  // the 4-byte values it gives; 0 when empty
    int randomCalls = 0;

    // platformStartThread refuses to start a thread while this is set.
    bool threadsFail = false;
    int threadsStarted = 0;

    // Called inside platformSetWallpaper (e.g. to hold the wallpaper thread)
    // and platformOpenMedia.
    std::function<void()> onSetWallpaper;
    std::function<void()> onOpenMedia;
};

extern FakeOsActions fakeOs;

void resetFakeOsActions();
// Lines of calls that start with prefix.
std::vector<std::string> fakeOsCallsStartingWith(const std::string& prefix);
