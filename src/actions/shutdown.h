#pragma once
// Shutting down, restarting, logging off and powering off this computer, the
// forced second request that may follow, and shutting down another computer.
#include <atomic>
#include <cstdint>

// shutdownKind: 0 shutdown, 1 reboot, 2 log off, 3 power off (an alarm's
// action code minus 11; a quick command's id minus 2040).
enum ShutdownKind : int { KindShutdown = 0, KindReboot = 1, KindLogOff = 2, KindPowerOff = 3 };

constexpr uint32_t kExitLogOff = 0;
constexpr uint32_t kExitShutdown = 1;
constexpr uint32_t kExitReboot = 2;
constexpr uint32_t kExitForce = 4;
constexpr uint32_t kExitPowerOff = 8;

// The exit flags of the last local request, kept for the forced request.
extern std::atomic<uint32_t> shutdownFlags;

// Exit flags and log text of a kind; any other value is power off.
uint32_t shutdownExitFlags(int kind);
const char* shutdownLogText(int kind);

// Asks the system to end the session as kind says and returns at once; with
// forceCloseOnShutdown set, main window timer 5 follows it up.
void requestShutdown(int kind, bool logging);
// Asks computer to shut down (restart: to restart) after a 10-second countdown.
// An empty name is refused: the system would take it for this computer.
void remoteShutdown(const char* computer, bool restart, bool logging);

// Main window timer 5: announce the forced request; Cancel withdraws it.
void onShutdownWarningTimer();
// Main window timer 6: the forced request, every 10 s until the session ends.
void onForcedShutdownTimer();

// How the quick commands (2040-2043) ask before they act, by quickShutdownMode:
// no question (0), a question that waits (1, "Confirm"), or one that closes
// itself after 10 s and counts as consent (2, "Warn").
struct QuickShutdownQuestion {
    bool ask;
    int autoCloseSeconds;  // 0: waits for an answer
};
QuickShutdownQuestion quickShutdownQuestion(uint32_t quickShutdownMode);
// The question's lines.
inline constexpr const char* kQuickShutdownLine1 = "Shutdown";
inline constexpr const char* kQuickShutdownLine3 = "Are you sure that you want to do this?";
// The quick command's kind for a command id 2040..2043; -1 for any other id.
int quickShutdownKind(unsigned commandId);
