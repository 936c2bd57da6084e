/*
 * Shuts down, restarts or logs off this computer, or shuts down or restarts a remote one. A local
 * request stores its exit flags in shutdownFlags and asks Windows to exit; if the setting asks for
 * it, a first timer then leads to a question and a second one to a forced exit. shutdownFlags
 * carries the chosen kind through to that last step.
 */
#include "actions/shutdown.h"

#include "platform/power.h"
#include "storage/event_log.h"
#include "storage/settings.h"
#include "util/text.h"
#include "util/user_interface.h"

std::atomic<uint32_t> shutdownFlags{0};

namespace {
constexpr const char* kRemoteMessage = "Windows is about to be Slammed...";
constexpr uint32_t kRemoteCountdownSeconds = 10;
}  // namespace

// run() in execute_action.cpp gets kind by subtracting ActionShutdown from the action code, so
// both lists must keep the same order. Unlisted kinds count as power off.
uint32_t shutdownExitFlags(int kind) {
    switch (kind) {
        case KindShutdown:
            return kExitShutdown;
        case KindReboot:
            return kExitReboot;
        case KindLogOff:
            return kExitLogOff;
        default:
            return kExitPowerOff;
    }
}

const char* shutdownLogText(int kind) {
    switch (kind) {
        case KindShutdown:
            return "Shutdown";
        case KindReboot:
            return "Reboot";
        case KindLogOff:
            return "Log Off";
        default:
            return "Power Off";
    }
}

namespace {
// Read on a notification dialog's thread too: under the settings' lock.
bool forceCloseOnShutdown() {
    std::lock_guard<std::recursive_mutex> hold(settingsLock);
    return settings.forceCloseOnShutdown != 0;
}
}  // namespace

void requestShutdown(int kind, bool logging) {
    // Windows refuses to shut down or restart for a process that has not enabled this privilege,
    // so it comes before the exit call.
    platformEnableShutdownPrivilege();
    shutdownFlags = shutdownExitFlags(kind);
    // Logged before the exit call, since the program may be ended soon after it.
    if (logging) writeLogLine(shutdownLogText(kind));
    platformCloseMeLast();
    platformExitWindows(shutdownFlags);
    if (forceCloseOnShutdown()) uiSetTimer(ShutdownWarningTimer, kShutdownWarningMs);
}

void remoteShutdown(const char* computer, bool restart, bool logging) {
    if (computer && *computer) {
        platformEnableShutdownPrivilege();
        platformRemoteShutdown(computer, kRemoteMessage, kRemoteCountdownSeconds,
                               forceCloseOnShutdown(), restart);
    }
    if (logging) {
        char line[400];
        copyText(restart ? "Remotely restarted " : "Remotely shutdown ", line);
        appendText(line, computer ? computer : "");
        writeLogLine(line);
    }
}

void onShutdownWarningTimer() {
    // A window timer keeps firing until it is killed, and would ask again while the question is
    // open.
    uiKillTimer(ShutdownWarningTimer);
    // Started before the question, so that the time runs while the box waits; no answer means the
    // exit is forced.
    uiSetTimer(ForcedShutdownTimer, kForcedShutdownMs);
    if (uiAsk(BoxConfirm, "Forcing Shutdown in 10 seconds...", nullptr, nullptr, nullptr) ==
        BoxSecondButton) {
        uiKillTimer(ForcedShutdownTimer);
    }
}

void onForcedShutdownTimer() {
    // Adds force and keeps the stored kind, so a reboot stays a reboot.
    shutdownFlags |= kExitForce;
    platformExitWindows(shutdownFlags);
}

QuickShutdownQuestion quickShutdownQuestion(uint32_t quickShutdownMode) {
    switch (quickShutdownMode) {
        case 0:
            return {false, 0};
        case 1:
            return {true, 0};
        default:
            return {true, 10};
    }
}

int quickShutdownKind(unsigned commandId) {
    // 2041 gives 1; 2039 and 2044 give -1. The range is tested first because the unsigned
    // subtraction would wrap below 2040.
    return commandId >= 2040 && commandId <= 2043 ? static_cast<int>(commandId - 2040) : -1;
}
