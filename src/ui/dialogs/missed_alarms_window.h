#pragma once
// The missed-alarms summary: a window of its own, not modal, listing each
// alarm a replay ran or passed over. One at a time: a newer summary
// replaces the rows of one still open.
#include <windows.h>

#include <cstddef>

#include "util/user_interface.h"

void showMissedAlarmsWindow(const MissedAlarmLine* lines, size_t count);
// The open summary, or null.
HWND missedAlarmsWindow();
// For the message loop: the summary's own keys (Tab, Enter, Escape).
bool handleMissedAlarmsMessage(MSG* message);
