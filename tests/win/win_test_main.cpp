// Entry of the Windows test program run under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "core/user_interface_win32.h"
#include "ui/app_state.h"
#include "ui/dialogs/message_box.h"
#include "util/version.h"
#include "views_screenshots.h"
#include "window_screenshots.h"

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
    boxRequest.mode = BoxConfirm;
    boxRequest.line1 = "This will disable alarms for 2 hours";
    boxRequest.line3 = "Are you sure that you want to do this?";
    boxRequest.autoClose = 6;
    showMessageBox(nullptr);
    activate.join();
    return 0;
}

// A test case that runs longer than this ends the program, naming the case, so
// a hang fails in a minute instead of at ctest's limit for the whole suite.
// TOCKWISE_CASE_TIMEOUT (seconds) overrides it, e.g. for a debugger.
constexpr DWORD kCaseTimeoutSeconds = 60;

class CaseWatchdog : public testing::EmptyTestEventListener {
  public:
    explicit CaseWatchdog(DWORD limitSeconds) : limitMs_(limitSeconds * 1000) {
        std::thread([this] { watch(); }).detach();
    }

  private:
    void OnTestStart(const testing::TestInfo& test) override {
        std::lock_guard<std::mutex> lock(mutex_);
        name_ = std::string(test.test_suite_name()) + "." + test.name();
        started_ = GetTickCount();
        running_ = true;
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }

    void watch() {
        for (;;) {
            Sleep(1000);
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running_ || GetTickCount() - started_ < limitMs_) continue;
            std::fprintf(stderr, "\n[ TIMEOUT  ] %s ran longer than %lu s; the tests end here\n",
                         name_.c_str(), static_cast<unsigned long>(limitMs_ / 1000));
            std::fflush(stderr);
            std::fflush(stdout);
            // At once: the hung test may hold locks that a normal exit would wait for.
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }

    const DWORD limitMs_;
    std::mutex mutex_;
    std::string name_;
    DWORD started_ = 0;
    bool running_ = false;
};

DWORD caseTimeoutSeconds() {
    const char* text = std::getenv("TOCKWISE_CASE_TIMEOUT");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return seconds > 0 ? static_cast<DWORD>(seconds) : kCaseTimeoutSeconds;
}

}  // namespace

int showNotificationForScreenshot();
int showMissedAlarmsForScreenshot();
int measureWindow(int argc, char** argv);

int main(int argc, char** argv) {
    app.instance = GetModuleHandleA(nullptr);
    installWin32UserInterface();
    if (argc > 1 && std::strcmp(argv[1], "--show-message-box") == 0)
        return showMessageBoxForScreenshot();
    if (argc > 1 && std::strcmp(argv[1], "--show-notification") == 0)
        return showNotificationForScreenshot();
    if (argc > 1 && std::strcmp(argv[1], "--show-missed-alarms") == 0)
        return showMissedAlarmsForScreenshot();
    if (int shown = showViewsForScreenshot(argc, argv); shown >= 0) return shown;
    if (int shown = showWindowForScreenshot(argc, argv); shown >= 0) return shown;
    if (int measured = measureWindow(argc, argv); measured >= 0) return measured;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CaseWatchdog(caseTimeoutSeconds()));
    return RUN_ALL_TESTS();
}
