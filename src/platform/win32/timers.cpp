// Timers of the main window. Timer messages arrive in its window procedure.
#include "platform/timers.h"

#include "core/app_state.h"

void platformSetTimer(unsigned id, uint32_t milliseconds) {
    SetTimer(MainWindow, id, milliseconds, nullptr);
}

void platformKillTimer(unsigned id) { KillTimer(MainWindow, id); }
