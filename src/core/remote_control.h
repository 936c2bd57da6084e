#pragma once
// Commands from a second start (/add, /export=, /import=): the sender's side,
// which hands them to the running instance with WM_COPYDATA, and the running
// instance's side, which checks and runs them.
#include <windows.h>

// What a second start with a command does.
enum class RemoteStart {
    NoCommand,  // start as usual
    Handled,    // refused or handed over; end with remoteExitCode()
    RunHere,    // no instance runs: start in the tray, then runPendingCommand()
};

// Reads the command line. With a command and another instance running, hands
// it over and waits for the answer; a malformed command is refused with a
// message box naming the fault.
RemoteStart handleRemoteStart(bool anotherInstanceRuns);
int remoteExitCode();

// After start-up, in the instance that the command started.
void runPendingCommand();

// WM_COPYDATA of the main window: TRUE when the command ran.
LRESULT onRemoteCommand(const COPYDATASTRUCT* data);
// The message a command left for the user (posted, so the sender is not held).
constexpr UINT kRemoteResultMessage = WM_USER + 21;
void showRemoteResult();
