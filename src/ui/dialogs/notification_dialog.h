#pragma once
// NotificationDialog (template 1006): the window of a due alarm, one per
// thread, so several can be open at once. Its decisions live in
// actions/notification.h; this is the window that applies them.
#include <windows.h>

#include <atomic>
#include <cstdint>

// The scheduler's hand-over (AlarmRunner::startNotification): a detached
// thread runs the dialog for scheduler.dueRecord. The caller holds DatabaseBusy; the
// dialog releases it once it has read the alarm. False when the thread could
// not be started: the flag then stays with the caller.
bool startNotificationThread();
// Notification threads started and not yet ended (their dialogs open,
// counting down, or about to open).
extern std::atomic<int> notificationsOpen;
// The thread itself: compactionHold up, the dialog, compactionHold down, the
// media window closed, and a rescan asked of the main window.
void runNotification();

// Ends the dialog unless the maths test (neuron) is answered wrong, in which
// case it returns 0 and the dialog stays as it was. A "Delete After" alarm
// (repeatType 1) is deleted.
int closeNotification(HWND dialog, int32_t slot, uint32_t repeatType, bool neuron);
// Asks one maths question in the message box owned by owner; 0 when answered right.
int32_t mathsTest(HWND owner);
