/*
 * Forwards each call to a function in one shared table, so portable code reaches the windows
 * without depending on them. Installing copies the whole table: the caller's struct need not stay
 * alive, and an entry that is null in the new table does not keep its earlier function.
 */
#include "util/user_interface.h"

namespace {
UserInterface installed{};
}

void installUserInterface(const UserInterface& table) { installed = table; }

int uiAsk(int mode, const char* line1, const char* line2, const char* line3, const char* line4) {
    // The fallback is the second button, so a confirmation that cannot be shown counts as
    // cancelled.
    return installed.ask ? installed.ask(mode, line1, line2, line3, line4) : BoxSecondButton;
}

bool uiChooseFile(void* owner, char* path, size_t size, const char* filter, int mode) {
    return installed.chooseFile && installed.chooseFile(owner, path, size, filter, mode);
}

void uiSetTimer(unsigned id, uint32_t milliseconds) {
    if (installed.setTimer) installed.setTimer(id, milliseconds);
}

void uiKillTimer(unsigned id) {
    if (installed.killTimer) installed.killTimer(id);
}

void uiSetTrayTip(const char* text) {
    if (installed.setTrayTip) installed.setTrayTip(text);
}

void uiRemoveTrayIcon() {
    if (installed.removeTrayIcon) installed.removeTrayIcon();
}

void uiRefreshPreview() {
    if (installed.refreshPreview) installed.refreshPreview();
}

void uiRepaintMainWindow() {
    if (installed.repaintMainWindow) installed.repaintMainWindow();
}

void uiShowBalloon(const char* title, const char* text) {
    if (installed.showBalloon) installed.showBalloon(title, text);
}

void uiShowMissedAlarms(const MissedAlarmLine* lines, size_t count) {
    if (installed.showMissedAlarms) installed.showMissedAlarms(lines, count);
}
