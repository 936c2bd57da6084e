#pragma once
// The Windows tests link this in place of the real shutdown requests: every
// call is recorded as one line ("ExitWindows 2", "RemoteShutdown PC | ..."),
// and nothing reaches the system.
#include <string>
#include <vector>

std::vector<std::string> recordedPowerCalls();
void clearRecordedPowerCalls();
