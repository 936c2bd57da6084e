/*
 * Answers the alarm actions' requests from the values set in fakeOs and turns the sound, shell,
 * media, wallpaper and power calls into lines of text. Random bytes and thread starts leave
 * counters instead of lines. Bodies given to platformStartThread run on real threads, so one lock
 * guards the list, the counters, the random values and the media handles. Those threads are
 * detached: a test should let them finish before resetFakeOsActions, or their lines land in the
 * next test's list.
 */
#include "fake_os_actions.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "platform/desktop.h"
#include "platform/media.h"
#include "platform/power.h"
#include "platform/random.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/thread.h"

FakeOsActions fakeOs;

namespace {
// Actions run on worker threads too (the wallpaper thread).
std::mutex fakeLock;

void record(std::string line) {
    // The lock is not recursive, so a caller must have released it before coming here.
    std::lock_guard<std::mutex> hold(fakeLock);
    fakeOs.calls.push_back(std::move(line));
}

// A std::string must not be made from a null pointer.
std::string text(const char* s) { return s ? s : "(null)"; }
}  // namespace

void resetFakeOsActions() {
    std::lock_guard<std::mutex> hold(fakeLock);
    // Puts back the default results and also drops the hooks and any random values left over.
    fakeOs = FakeOsActions{};
}

std::vector<std::string> fakeOsCallsStartingWith(const std::string& prefix) {
    std::lock_guard<std::mutex> hold(fakeLock);
    std::vector<std::string> out;
    for (const std::string& call : fakeOs.calls)
        if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
    return out;
}

void platformPlaySound(const char* path) { record("PlaySound " + text(path)); }

void platformBeep() { record("Beep"); }

intptr_t platformShellOpen(const char* file, const char* parameters) {
    record("ShellOpen " + text(file) + " | " + text(parameters));
    return fakeOs.shellResult;
}

bool platformRandomBytes(void* buffer, size_t count) {
    std::lock_guard<std::mutex> hold(fakeLock);
    // Refused calls count too.
    ++fakeOs.randomCalls;
    if (!fakeOs.randomAvailable) return false;
    uint32_t value = 0;
    // One value is used up per call, whatever the size of the buffer.
    if (!fakeOs.randomValues.empty()) {
        value = fakeOs.randomValues.front();
        fakeOs.randomValues.pop_front();
    }
    std::memset(buffer, 0, count);
    // A 16-byte buffer gets the value in its first 4 bytes and 12 zeros; a 2-byte buffer gets only
    // the value's first 2 bytes in memory.
    std::memcpy(buffer, &value, count < sizeof value ? count : sizeof value);
    return true;
}

bool platformSetWallpaper(const char* bitmapPath) {
    // Runs without the lock, so a hook that waits does not block other threads' calls. The line
    // appears only after the hook returns.
    if (fakeOs.onSetWallpaper) fakeOs.onSetWallpaper();
    record("SetWallpaper " + text(bitmapPath));
    return true;
}

bool platformStoreWallpaper(const char* bitmapPath) {
    record("StoreWallpaper " + text(bitmapPath));
    return true;
}

// Leaves no line in calls.
void platformSetMediaParent(void*) {}

MediaHandle platformOpenMedia(const char* path) {
    if (fakeOs.onOpenMedia) fakeOs.onOpenMedia();
    uintptr_t handle;
    {
        // The inner block ends the lock before record takes it again. A failed open uses up no
        // handle number but is still recorded.
        std::lock_guard<std::mutex> hold(fakeLock);
        handle = fakeOs.mediaOpens ? fakeOs.nextMediaHandle++ : kNoMedia;
    }
    record("MediaOpen " + text(path) + " -> " + std::to_string(handle));
    return handle;
}

uint32_t platformMediaEnd(MediaHandle media) {
    record("MediaEnd " + std::to_string(media));
    return fakeOs.mediaEnd;
}

void platformMediaPlay(MediaHandle media) { record("MediaPlay " + std::to_string(media)); }

uint32_t platformMediaPosition(MediaHandle media) {
    record("MediaPosition " + std::to_string(media));
    return fakeOs.mediaPosition;
}

void platformCloseMedia(MediaHandle media) { record("MediaClose " + std::to_string(media)); }

void platformEnableShutdownPrivilege() { record("EnablePrivilege"); }

void platformCloseMeLast() { record("CloseMeLast"); }

void platformExitWindows(uint32_t flags) { record("ExitWindows " + std::to_string(flags)); }

bool platformRemoteShutdown(const char* computer, const char* message, uint32_t seconds,
                            bool forceClose, bool restart) {
    record("RemoteShutdown " + text(computer) + " | " + text(message) + " | " +
           std::to_string(seconds) + " | force " + std::to_string(forceClose) + " | restart " +
           std::to_string(restart));
    return true;
}

bool platformStartThread(std::function<void()> body) {
    {
        std::lock_guard<std::mutex> hold(fakeLock);
        // A refused start is not counted, and its body never runs.
        if (fakeOs.threadsFail) return false;
        ++fakeOs.threadsStarted;
    }
    // Started after the lock is released, since the body may itself call these functions. Nothing
    // can join the thread, so a test needs its own sign that the body is done.
    std::thread(std::move(body)).detach();
    return true;
}
