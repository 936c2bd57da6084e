/*
 * Runs a modal box that shows one of two texts, chosen in a drop-down list. The dialog procedure
 * fills the list, and both the initial display and later list notifications go through one routine
 * that reads the selection, builds the text in a stack buffer and sets it in the dialog. A global
 * flag, set before the modal loop starts, turns away a second opening.
 */
#include "ui/dialogs/about_dialog.h"

#include "platform/system_info.h"
#include "resource.h"
#include "storage/data_locations.h"
#include "ui/app_state.h"
#include "ui/dialogs/folder_window.h"
#include "ui/presentation/main_children.h"
#include "util/error_trace.h"
#include "util/text.h"

bool AboutOpen;

namespace {

// The values are the list's indexes, so the strings must be added in this order.
enum AboutView { ProgDirs = 0, Diagnostics = 1 };
// With kPathSize at 600 this gives 2200 bytes: two full paths and 1000 for the captions around
// them.
constexpr size_t kViewTextSize = 2 * kPathSize + 1000;

void showView(HWND dialog) {
    LRESULT view = SendDlgItemMessageA(dialog, IDC_ABOUT_VIEW, CB_GETCURSEL, 0, 0);
    char text[kViewTextSize];
    // No selection (CB_ERR, -1) falls through to the directories text.
    if (view == Diagnostics)
        aboutDiagnosticsText(text, sizeof text);
    else
        aboutDirectoriesText(text, sizeof text);
    SetDlgItemTextA(dialog, IDC_ABOUT_TEXT, text);
    ShowWindow(GetDlgItem(dialog, IDC_ABOUT_OPEN_DIRS), view == Diagnostics ? SW_HIDE : SW_SHOW);
}

INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessageA(dialog, IDC_ABOUT_VIEW, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>("Prog Dirs"));
            SendDlgItemMessageA(dialog, IDC_ABOUT_VIEW, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>("Diagnostics"));
            SendDlgItemMessageA(dialog, IDC_ABOUT_VIEW, CB_SETCURSEL, ProgDirs, 0);
            addTooltip(dialog, IDC_ABOUT_OPEN_DIRS,
                       "Opens the directory where the program was installed as well as the "
                       "directory where the program data is stored.");
            // CB_SETCURSEL sends no CBN_SELCHANGE, so the first text has to be filled in here.
            showView(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                // The notification code is not checked: focus or drop-down notices also rebuild
                // the text, which is harmless repetition.
                case IDC_ABOUT_VIEW:
                    showView(dialog);
                    return TRUE;
                case IDC_ABOUT_OPEN_DIRS:
                    openFolderWindow(dataLocations.programDirectory);
                    openFolderWindow(dataLocations.dataDirectory);
                    return TRUE;
                case IDOK:
                    AboutOpen = false;
                    EndDialog(dialog, IDOK);
                    return TRUE;
                default:
                    // Escape (IDCANCEL) does nothing: OK is the only way out.
                    return TRUE;
            }
        default:
            return FALSE;
    }
}

}  // namespace

void aboutDirectoriesText(char* out, size_t size) {
    // copyText comes first because the caller's buffer is uninitialized and appendText needs a
    // string to extend.
    copyText("Location of program:\r\n", out, size);
    appendText(out, size, dataLocations.programDirectory);
    appendText(out, size, "\r\n\r\nWhere program stores user data:\r\n");
    appendText(out, size, dataLocations.dataDirectory);
}

void aboutDiagnosticsText(char* out, size_t size) {
    char system[256];
    describeSystem(system, sizeof system);
    char trace[sizeof errorTrace.codes];
    copyErrorTrace(trace, sizeof trace);
    copyText(system, out, size);
    appendText(out, size, "\r\n\r\n");
    appendText(out, size, trace);
}

void showAbout(HWND owner) {
    // The modal loop keeps dispatching messages, so another request can arrive before
    // DialogBoxParamA returns.
    if (AboutOpen) return;
    AboutOpen = true;
    DialogBoxParamA(app.instance, MAKEINTRESOURCEA(IDD_ABOUT), owner, aboutProc, 0);
    AboutOpen = false;  // also when the dialog could not be shown
}
