#pragma once
// Timers of the main window (SetTimer / KillTimer on MainWindow). Setting a
// running timer again restarts it with the new period.
#include <cstdint>

void platformSetTimer(unsigned id, uint32_t milliseconds);
void platformKillTimer(unsigned id);
