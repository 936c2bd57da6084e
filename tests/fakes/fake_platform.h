#pragma once
// Controllable stand-ins for the platform services the portable code uses,
// linked into the native tests in place of the Windows implementations.
// Files are real (POSIX); everything else is plain state a test sets and reads.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "util/time_value.h"

struct FakeMessageBox {
    int mode;
    std::string line1, line2, line3, line4;
};

struct FakePlatform {
    CivilTime now{2026, 12, 0, 20, 9, 5, 3, 0};  // the local clock; dayOfWeek filled on read
    uint32_t ticks = 1000;
    bool sleepAdvancesClock = true;         // platformSleep moves now and ticks forward
    std::function<void(uint32_t)> onSleep;  // called after each sleep (e.g. to release a lock)
    uint64_t sleptMilliseconds = 0;

    std::vector<FakeMessageBox> boxes;  // every message box shown, in order
    std::deque<int> boxAnswers;         // results to return; 1 when empty

    std::map<unsigned, uint32_t> timers;     // armed timers: id -> period
    std::map<unsigned, TimeValue> timerDue;  // armed timers: id -> when they fire next
    // The same moments in UTC: timers count elapsed time, which a change of
    // the zone's bias (daylight saving) does not move.
    std::map<unsigned, TimeValue> timerDueUtc;
    std::vector<unsigned> killedTimers;

    std::vector<std::string> trayTips;  // every tip handed to the tray, in order
    // Every missed-alarms summary shown, one "text | due | late | outcome" per alarm.
    std::vector<std::vector<std::string>> missedSummaries;
    int trayIconRemovals = 0;
    int previewRefreshes = 0;
    int windowRepaints = 0;

    std::string programPath = "\\tmp\\tockwise-fake\\program\\Tockwise.exe";
    std::string appDataFolder = "\\tmp\\tockwise-fake\\appdata";
    bool appDataAvailable = true;

    bool chooseFileResult = false;
    std::string chooseFilePath;                // written into the buffer when chooseFileResult
    std::vector<std::string> chooseFileCalls;  // initial buffer contents

    VersionFacts version{};
    bool versionAvailable = true;

    std::string longDateOverride;  // when set, the long date text
};

extern FakePlatform fake;

// Back to the defaults above.
void resetFakePlatform();
// Every tray balloon shown since the reset as "title | text", in order (kept
// under a lock: the time synchronisation shows its balloon from its thread).
std::vector<std::string> fakeBalloons();
// Sets the fake clock from a time value.
void setFakeTime(TimeValue value);
