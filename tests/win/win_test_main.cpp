// Entry of the Windows test program run under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <thread>

#include "core/app_state.h"
#include "core/user_interface_win32.h"
#include "ui/dialogs/message_box.h"
#include "util/version.h"
#include "views_screenshots.h"

namespace {

// For the README's screenshot (scripts/message_box_screenshot.sh): a
// confirmation as the pause command asks it, closing itself after 6 s.
int showMessageBoxForScreenshot() {
    // Shown as the active window, as when the user has just asked for it; the
    // script gives the virtual desktop the X focus meanwhile.
    std::thread activate([] {
        Sleep(1500);
        if (HWND box = FindWindowA("#32770", TOCKWISE_TITLE)) SetForegroundWindow(box);
    });
    boxMode = BoxConfirm;
    boxLine1 = "This will disable alarms for 2 hours";
    boxLine3 = "Are you sure that you want to do this?";
    boxAutoClose = 6;
    showMessageBox(nullptr);
    activate.join();
    return 0;
}

}  // namespace

int showNotificationForScreenshot();

int main(int argc, char** argv) {
    appInstance = GetModuleHandleA(nullptr);
    installWin32UserInterface();
    if (argc > 1 && std::strcmp(argv[1], "--show-message-box") == 0)
        return showMessageBoxForScreenshot();
    if (argc > 1 && std::strcmp(argv[1], "--show-notification") == 0)
        return showNotificationForScreenshot();
    if (int shown = showViewsForScreenshot(argc, argv); shown >= 0) return shown;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
