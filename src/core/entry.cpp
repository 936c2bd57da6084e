// The program's entry: start-up, the message loop, the end.
#include <windows.h>

#include "core/remote_control.h"
#include "core/startup.h"

// Turns the start-up outcome into the exit code; only StartupRunning goes on to the message loop
// and endProgram.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    switch (startProgram(instance)) {
        case StartupSecondInstance:
        case StartupRefused:
            return 0;
        case StartupCommandHandled:
            // 2 for a command that did not parse, 3 when no running instance was found or
            // answered.
            return remoteExitCode();
        case StartupRunning:
            break;
    }
    runMessageLoop();
    endProgram();
    return 0;
}
