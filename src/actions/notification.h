#pragma once
// The decisions of the notification dialog, kept apart from its window: what
// it shows, which timers it runs, what its buttons and timers do to the alarm,
// and the snooze.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "schedule/durations.h"
#include "storage/alarm_record.h"
#include "util/time_value.h"

// The snooze list is the whole duration list, in its order.
constexpr uint32_t kSnoozeCount = kDurationCount;
// The span of a snooze index; an index past the list counts as the last entry.
TimeValue snoozeDuration(uint32_t index);

// Timer ids on the dialog's own window.
enum NotificationTimer : unsigned {
    RepeatSoundTimer = 1,  // the sound again every 3 s
    CloseTimer = 2,        // the warning countdown or the cut-off
};
constexpr uint32_t kRepeatSoundMs = 3000;

enum NotificationState {
    Ringing,  // the action ran at opening; it may repeat and may be cut off
    Showing,  // "Window Only": nothing runs; it may be cut off
    Warning,  // the action runs when the countdown ends, unless aborted
};

// What the dialog reads of its alarm when it opens.
struct NotificationAlarm {
    uint32_t repeatType;
    uint32_t repeatInterval;
    uint32_t repeatUnit;
    uint32_t repeatSound;
    uint32_t action;
    uint32_t warnOrCutoff;
    TimeValue dueTime;   // the occurrence the dialog announces
    int schedulerState;  // scheduler.state at the hand-over
    char alarmText[kAlarmTextWidth];
};
// The caller holds DatabaseBusy, which is also what keeps the scheduler's
// state and due time those of this hand-over while they are read.
NotificationAlarm readNotificationAlarm(int32_t slot);

// How the dialog opens.
struct NotificationPlan {
    NotificationState state;
    char repeatLine[80];  // control 1001: "" or "Next Repeat: ..."
    char statusLine[80];  // control 852: "", "Time has happened" or "... in progress..."
    bool runAtOpening;    // executeAction as the dialog opens
    bool repeatSound;     // timer 1
    bool closeTimer;      // timer 2 runs (a warning of 0 s ends at once)
    uint32_t closeTimerMs;
    bool showAbort;
};
NotificationPlan planNotification(const NotificationAlarm& alarm, int schedulerState);

// "Next Repeat: " + interval + " " + unit (+ " after reboot"), or "" for the
// repeat types that do not repeat by an interval.
void repeatLineText(uint32_t repeatType, uint32_t interval, uint32_t unit, char* out, size_t size);
// The line under the alarm's text: "Due at 9:00:00 AM", with " on <date>"
// when it fell on another day than now, and "(2 Hrs, 5 Mns late)" when it
// comes a minute or more after its time (an alarm replayed at start-up or
// after a pause). In the user's time and date formats.
void dueLineText(TimeValue due, TimeValue now, char* out, size_t size);

// "Run File", "Sync Time", "Reboot" or "Shutdown": the word of a warning.
const char* warningWord(uint32_t action);

// OK runs a warned action at once (and beeps once more for "Default Sound").
constexpr bool okRunsAction(uint32_t action) { return actionInfo(action).has(OkRuns); }
// The end of timer 2 runs the action for everything but the wave files.
constexpr bool closeTimerRunsAction(uint32_t action) {
    return actionInfo(action).has(CountdownRuns);
}

// The slot whose "Edit Alarm" was pressed last; main window timer 15 opens
// it in the editor on the UI thread.
extern HeldSlot notificationEditSlot;

// The dialog's end for the alarm: a "Delete After" alarm is deleted (takes
// DatabaseBusy itself).
void finishNotifiedAlarm(int32_t slot, uint32_t repeatType);

// Gives the alarm in slot a new time: local now + the snooze span. A "Delete
// After" alarm moves itself; any other gets a "Delete After" copy at the new
// time and keeps its own schedule. False (error code 0 noted, nothing changed)
// when no slot is free for the copy. The caller holds DatabaseBusy.
bool snoozeAlarm(uint32_t durationIndex, int32_t slot);
