#pragma once
// What the Wine tests do to windows, in one place: wait while pumping
// messages, find a dialog by caption, run a modal dialog while a second
// thread drives it, read control texts (WM_GETTEXT also reads another
// process's controls), find a window of another process, and create a
// window of the real main window procedure for in-process tests.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/main_window.h"
#include "ui/app_state.h"
#include "util/version.h"

// How long a wait lasts before the test gives up on it.
constexpr DWORD kDriverWaitMs = 15000;

// Until done() holds or the time is up; the calling thread's messages are
// pumped meanwhile, so windows it owns (a navigator's target, a dialog's
// owner) keep answering. False on timeout.
inline bool waitFor(const std::function<bool()>& done, DWORD timeoutMs = kDriverWaitMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    return true;
}

// A shown dialog of this process with the caption (other than `other`),
// waited for; null when none shows in time.
inline HWND findDialog(const char* caption, HWND other = nullptr, DWORD timeoutMs = kDriverWaitMs) {
    HWND found = nullptr;
    waitFor(
        [&] {
            HWND w = nullptr;
            while ((w = FindWindowExA(nullptr, w, "#32770", caption)) != nullptr) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == GetCurrentProcessId() && w != other && IsWindowVisible(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// Runs modal() on this thread and drive(window) on a second one once the
// dialog with the caption shows; the driver must close it. False when the
// dialog never showed (modal() has then returned by itself).
[[nodiscard]] inline bool runModal(const char* caption, const std::function<void()>& modal,
                                   const std::function<void(HWND)>& drive) {
    bool shown = false;
    std::thread driver([&] {
        HWND window = findDialog(caption);
        if (!window) return;
        shown = true;
        drive(window);
    });
    modal();
    driver.join();
    return shown;
}

// The text of a window or control, of this process or another.
inline std::string windowText(HWND window) {
    char text[2048] = {};
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}
inline std::string itemText(HWND dialog, int id) { return windowText(GetDlgItem(dialog, id)); }

// Every child's text of a dialog, one a line.
inline std::string dialogText(HWND dialog) {
    std::string all;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        all += windowText(child);
        all += '\n';
    }
    return all;
}

// Which top-level windows a search takes.
struct WindowMatch {
    DWORD process = 0;  // 0: any process but this test program
    const char* className = nullptr;
    const char* title = nullptr;  // null: any
    int controlId = 0;            // 0: any; else the window must hold this control
    bool visible = false;         // only shown windows
};

// The matching top-level windows, in z-order.
inline std::vector<HWND> findWindows(const WindowMatch& match) {
    struct Search {
        const WindowMatch* match;
        std::vector<HWND> found;
    } search{&match, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            const WindowMatch& m = *s->match;
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (m.process ? owner != m.process : owner == GetCurrentProcessId()) return TRUE;
            char className[64] = {};
            GetClassNameA(window, className, sizeof className);
            if (m.className && std::string(className) != m.className) return TRUE;
            if (m.title) {
                char title[128] = {};
                GetWindowTextA(window, title, sizeof title);
                if (std::string(title) != m.title) return TRUE;
            }
            if (m.controlId && !GetDlgItem(window, m.controlId)) return TRUE;
            if (m.visible && !IsWindowVisible(window)) return TRUE;
            s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The first matching window now, or null.
inline HWND findWindow(const WindowMatch& match) {
    const std::vector<HWND> found = findWindows(match);
    return found.empty() ? nullptr : found.front();
}

// The first matching window, waited for; null when none shows in time.
inline HWND waitForWindow(const WindowMatch& match, DWORD timeoutMs = kDriverWaitMs) {
    HWND found = nullptr;
    waitFor([&] { return (found = findWindow(match)) != nullptr; }, timeoutMs);
    return found;
}

// A window of the real main window procedure for in-process tests, under a
// class name of its own ("AlarmBoxUnderTest") so that the end-to-end tests
// never mistake it for a running program. Null when it cannot be created.
inline HWND createMainWindowUnderTest() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = app.instance;
    windowClass.lpszClassName = "AlarmBoxUnderTest";
    RegisterClassExA(&windowClass);  // fails harmlessly once it is registered
    return CreateWindowExA(0, windowClass.lpszClassName, TOCKWISE_TITLE, WS_OVERLAPPEDWINDOW, 100,
                           100, 520, 400, nullptr, nullptr, app.instance, nullptr);
}
