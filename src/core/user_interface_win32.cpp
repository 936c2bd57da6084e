// The real table behind util/user_interface.h: the program's message box,
// the system file dialogs and the timers of app.mainWindow.
#include "core/user_interface_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include "platform/win32/system_library.h"
#include "ui/app_state.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/missed_alarms_window.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/tray.h"

namespace {

int askWithMessageBox(int mode, const char* line1, const char* line2, const char* line3,
                      const char* line4) {
    // The calling thread's own request: safe from worker threads too.
    boxRequest.mode = mode;
    boxRequest.line1 = line1;
    boxRequest.line2 = line2;
    boxRequest.line3 = line3;
    boxRequest.line4 = line4;
    boxRequest.autoClose = 0;
    // After the end of the loop (a failed last save) the window is gone: a
    // box owned by a destroyed window would not show at all.
    return static_cast<int>(showMessageBox(IsWindow(app.mainWindow) ? app.mainWindow : nullptr));
}

bool chooseWithFileDialog(void* owner, char* path, size_t size, const char* filter, int mode) {
    if (!path || size == 0) return false;
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = static_cast<HWND>(owner);
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    ofn.Flags =
        OFN_EXPLORER | OFN_LONGNAMES | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // The chooser's DLL (and the printing DLLs it brings) is loaded when a
    // file is first chosen, not at start-up.
    using Chooser = decltype(GetOpenFileNameA);
    if (mode == ChooseOpen) {
        ofn.Flags |= OFN_FILEMUSTEXIST;
        static const auto open =
            systemFunction<Chooser>(SystemLibrary::Comdlg32, "GetOpenFileNameA");
        return open && open(&ofn) != 0;
    }
    static const auto save = systemFunction<Chooser>(SystemLibrary::Comdlg32, "GetSaveFileNameA");
    return save && save(&ofn) != 0;
}

bool onMainWindowThread() {
    return !app.mainWindow ||
           GetWindowThreadProcessId(app.mainWindow, nullptr) == GetCurrentThreadId();
}

void setMainWindowTimer(unsigned id, uint32_t milliseconds) {
    if (onMainWindowThread())
        SetTimer(app.mainWindow, id, milliseconds, nullptr);
    else
        PostMessageA(app.mainWindow, kSetTimerRequest, id, static_cast<LPARAM>(milliseconds));
}

void killMainWindowTimer(unsigned id) {
    if (onMainWindowThread())
        KillTimer(app.mainWindow, id);
    else
        PostMessageA(app.mainWindow, kKillTimerRequest, id, 0);
}

void setTrayTip(const char* text) { trayIcon(NIM_MODIFY, text); }  // cut to 127 there
void removeTrayIcon() { trayIcon(NIM_DELETE, nullptr); }
void refreshPreview() { refreshPreviewPanel(); }

void repaintMainWindow() {
    if (app.mainWindow) InvalidateRect(app.mainWindow, nullptr, FALSE);
}

void showBalloon(const char* title, const char* text) { trayBalloon(title, text); }

void showMissedAlarms(const MissedAlarmLine* lines, size_t count) {
    showMissedAlarmsWindow(lines, count);
}

}  // namespace

void installWin32UserInterface() {
    installUserInterface({askWithMessageBox, chooseWithFileDialog, setMainWindowTimer,
                          killMainWindowTimer, setTrayTip, removeTrayIcon, refreshPreview,
                          repaintMainWindow, showBalloon, showMissedAlarms});
}
