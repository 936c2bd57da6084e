// For the README's screenshots (scripts/views_screenshots.sh): the options
// sheet on one of its pages, or the About dialog on one of its views, shown
// by the Windows test program and closed by itself after a few seconds.
#include "views_screenshots.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/app_state.h"
#include "data_files.h"
#include "resource.h"
#include "storage/data_locations.h"
#include "storage/settings.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/options/options_sheet.h"
#include "util/text.h"
#include "util/version.h"

namespace {

constexpr DWORD kShownMs = 6000;

HWND waitForDialog(const char* caption) {
    for (int i = 0; i < 500; ++i) {
        HWND w = FindWindowA("#32770", caption);
        if (w && IsWindowVisible(w)) return w;
        Sleep(10);
    }
    return nullptr;
}

// A data directory of its own with a few alarms, so the pages show real paths.
void prepareData() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string dir = std::string(temp) + "Tockwise\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    copyText(dir.c_str(), dataDirectory);
    char program[kPathSize];
    GetModuleFileNameA(nullptr, program, sizeof program);
    directoryOf(program);
    copyText(program, programDirectory);
    applyDefaults();
    openAlarmDatabase(dir + "sTokAlm.dat", {{.text = "Dentist"}, {.text = "Call home"}});
}

}  // namespace

int showViewsForScreenshot(int argc, char** argv) {
    if (argc < 3) return -1;
    const bool options = std::strcmp(argv[1], "--show-options") == 0;
    const bool about = std::strcmp(argv[1], "--show-about") == 0;
    if (!options && !about) return -1;
    const int which = std::atoi(argv[2]);
    prepareData();
    std::thread drive([&] {
        HWND dialog = waitForDialog(options ? TOCKWISE_TITLE : "About Tockwise");
        if (!dialog) return;
        SetForegroundWindow(dialog);
        if (options) {
            PostMessageA(dialog, PSM_SETCURSEL, which, 0);
        } else if (which == 1) {
            HWND list = GetDlgItem(dialog, IDC_ABOUT_VIEW);
            SendMessageA(list, CB_SETCURSEL, 1, 0);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_VIEW, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
        }
        Sleep(kShownMs);
        if (options)
            PostMessageA(dialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        else
            PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    if (options)
        showOptions();
    else
        showAbout(nullptr);
    drive.join();
    return 0;
}
