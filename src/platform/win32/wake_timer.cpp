#include "platform/wake_timer.h"

#include <windows.h>

#include "platform/system_clock.h"

namespace {

HANDLE wakeTimer;
bool wakeSet;

// NtQueryTimer's basic information: the only way to read a timer's due time back.
struct TimerBasicInformation {
    LARGE_INTEGER remainingTime;
    BOOLEAN timerState;
};
using NtQueryTimerFunction = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

}  // namespace

bool platformSetWakeTimer(TimeValue utcDue) {
    // Manual reset: the timer only wakes the machine; the alarm timer runs the alarm.
    if (!wakeTimer) wakeTimer = CreateWaitableTimerA(nullptr, TRUE, nullptr);
    if (!wakeTimer) return false;
    LARGE_INTEGER due;
    due.QuadPart = static_cast<LONGLONG>(utcDue);  // positive: an absolute UTC time
    wakeSet = SetWaitableTimer(wakeTimer, &due, 0, nullptr, nullptr, TRUE) != FALSE;
    return wakeSet;
}

void platformCancelWakeTimer() {
    if (wakeTimer) CancelWaitableTimer(wakeTimer);
    wakeSet = false;
}

bool platformWakeTimerDue(TimeValue* utcDue) {
    if (!wakeTimer || !wakeSet) return false;
    auto query = reinterpret_cast<NtQueryTimerFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryTimer")));
    TimerBasicInformation info{};
    if (!query || query(wakeTimer, 0, &info, sizeof info, nullptr) != 0 || info.timerState)
        return false;
    TimeValue now = 0;
    if (!civilToTime(platformUtcTime(), &now)) return false;
    *utcDue = now + static_cast<TimeValue>(info.remainingTime.QuadPart);
    return true;
}

void platformHoldSystemAwake(bool hold) {
    SetThreadExecutionState(hold ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED : ES_CONTINUOUS);
}

void platformResetIdleTimer() { SetThreadExecutionState(ES_SYSTEM_REQUIRED); }
