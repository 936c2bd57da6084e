#include "ui/dialogs/message_box.h"

#include "resource.h"
#include "ui/app_state.h"
#include "util/text.h"

thread_local BoxRequest boxRequest;
MessageBoxesState messageBoxes;

void setSearchStatus(const char* text) {
    std::lock_guard<std::mutex> hold(messageBoxes.searchStatusLock);
    copyText(text, messageBoxes.searchStatus);
}

void copySearchStatus(char* out, size_t size) {
    std::lock_guard<std::mutex> hold(messageBoxes.searchStatusLock);
    copyText(messageBoxes.searchStatus, out, size);
}

namespace {

// The box's own copy of its request, made before the dialog starts.
struct BoxState {
    int mode;
    const char* lines[4];
    int autoClose;
    HWND target;  // navigator only
    bool shown;   // the dialog got as far as WM_INITDIALOG
};

constexpr UINT_PTR kAutoCloseTimer = 2;
constexpr UINT_PTR kFocusTimer = 3;
constexpr int kInputSize = 300;
// Sent by retargetSearchNavigator; wParam is the new target window.
constexpr UINT kBoxRetarget = WM_APP + 1;
// Posted by raiseSearchNavigatorAbove; wParam is the window it must be in front of.
constexpr UINT kBoxRaise = WM_APP + 2;

// The editor it steps opened after it, or was activated since, and with "On
// Top" it is topmost as well: to the top of the topmost band again, without
// taking the focus.
void raiseAbove(HWND dlg) {
    SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void showControl(HWND dlg, int id, bool visible) {
    ShowWindow(GetDlgItem(dlg, id), visible ? SW_SHOWNA : SW_HIDE);
}

// Centres the visible buttons under the text column, in the order
// first, third, second ("Continue", "Previous", "Next").
void layoutButtons(HWND dlg) {
    HWND first = GetDlgItem(dlg, IDC_BOX_BUTTON1);
    RECT button, text;
    GetWindowRect(first, &button);
    GetWindowRect(GetDlgItem(dlg, IDC_BOX_LINE1), &text);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&button), 2);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&text), 2);
    RECT gapRect = {0, 0, 4, 0};
    MapDialogRect(dlg, &gapRect);
    const int width = button.right - button.left;
    const int gap = gapRect.right;

    const int order[] = {IDC_BOX_BUTTON1, IDC_BOX_BUTTON3, IDC_BOX_BUTTON2};
    int visible = 0;
    for (int id : order) {
        if (GetWindowLongA(GetDlgItem(dlg, id), GWL_STYLE) & WS_VISIBLE) ++visible;
    }
    const int total = visible * width + (visible - 1) * gap;
    int x = text.left + ((text.right - text.left) - total) / 2;
    for (int id : order) {
        HWND h = GetDlgItem(dlg, id);
        if (!(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE)) continue;
        SetWindowPos(h, nullptr, x, button.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += width + gap;
    }
}

BOOL initBox(HWND dlg, BoxState* box) {
    box->shown = true;
    SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(box));
    SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    HWND input = GetDlgItem(dlg, IDC_BOX_INPUT);
    switch (box->mode) {
        case BoxConfirm:
            showControl(dlg, IDC_BOX_BUTTON2, true);
            break;
        case BoxInput:
            showControl(dlg, IDC_BOX_LINE3, false);
            showControl(dlg, IDC_BOX_LINE4, false);
            SendMessageA(input, EM_LIMITTEXT, kInputSize - 1, 0);
            SetWindowTextA(input, box->lines[2] ? box->lines[2] : "");
            showControl(dlg, IDC_BOX_INPUT, true);
            break;
        case BoxNavigator:
            SetDlgItemTextA(dlg, IDC_BOX_BUTTON2, "Next");
            SetDlgItemTextA(dlg, IDC_BOX_BUTTON3, "Previous");
            showControl(dlg, IDC_BOX_BUTTON2, true);
            showControl(dlg, IDC_BOX_BUTTON3, true);
            box->lines[0] = "Search for...";
            messageBoxes.navigator.store(dlg);
            break;
        default:
            break;
    }
    for (int i = 0; i < 4; ++i) {
        // In input mode line 3 is the input buffer, shown in the input line.
        if (box->mode == BoxInput && i >= 2) break;
        SetDlgItemTextA(dlg, IDC_BOX_LINE1 + i, box->lines[i] ? box->lines[i] : "");
    }
    layoutButtons(dlg);

    if (box->autoClose > 0) {
        // USER_TIMER_MAXIMUM is about 24.8 days.
        const int seconds = box->autoClose < 0x7FFFFFFF / 1000 ? box->autoClose : 0x7FFFFFFF / 1000;
        SetTimer(dlg, kAutoCloseTimer, static_cast<UINT>(seconds) * 1000u, nullptr);
    }
    if (box->mode == BoxInput) {
        SetFocus(input);
        SendMessageA(input, EM_SETSEL, 0, -1);
        return FALSE;  // focus set here
    }
    // The focus goes to "Continue" a moment after the box appears, once the
    // dialog manager has finished activating it.
    SetTimer(dlg, kFocusTimer, 100, nullptr);
    return TRUE;
}

void endBox(HWND dlg, INT_PTR result) {
    KillTimer(dlg, kAutoCloseTimer);
    KillTimer(dlg, kFocusTimer);
    EndDialog(dlg, result);
}

void pressButton(HWND dlg, BoxState* box, int id) {
    if (box->mode == BoxNavigator && id != IDC_BOX_BUTTON1) {
        PostMessageA(box->target, id == IDC_BOX_BUTTON2 ? kSearchNext : kSearchPrevious, 0, 0);
        // The editor's search step writes messageBoxes.searchStatus meanwhile.
        Sleep(100);
        char status[kSearchStatusSize];
        copySearchStatus(status, sizeof status);
        SetDlgItemTextA(dlg, IDC_BOX_LINE4, status);
        return;
    }
    if (box->mode == BoxInput && box->lines[2]) {
        GetDlgItemTextA(dlg, IDC_BOX_INPUT, const_cast<char*>(box->lines[2]), kInputSize);
    }
    endBox(dlg, id == IDC_BOX_BUTTON1 ? 1 : 2);
}

INT_PTR CALLBACK boxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<BoxState*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            return initBox(dlg, reinterpret_cast<BoxState*>(lParam));
        case WM_TIMER:
            if (wParam == kAutoCloseTimer) {
                endBox(dlg, 0);
            } else if (wParam == kFocusTimer) {
                KillTimer(dlg, kFocusTimer);
                SendMessageA(dlg, WM_NEXTDLGCTL,
                             reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_BOX_BUTTON1)), TRUE);
            }
            return TRUE;
        case WM_COMMAND: {
            // The line edits notify with their own ids; only button clicks
            // (and Enter / Escape, which arrive as BN_CLICKED) count.
            const int id = LOWORD(wParam);
            if (!box || HIWORD(wParam) != BN_CLICKED || id < IDC_BOX_BUTTON1 ||
                id > IDC_BOX_BUTTON3) {
                return FALSE;
            }
            pressButton(dlg, box, id);
            return TRUE;
        }
        case kBoxRetarget:
            if (box && box->mode == BoxNavigator) {
                box->target = reinterpret_cast<HWND>(wParam);
                raiseAbove(dlg);
                SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 1);
            }
            return TRUE;
        case kBoxRaise:
            if (box && box->mode == BoxNavigator && box->target == reinterpret_cast<HWND>(wParam))
                raiseAbove(dlg);
            return TRUE;
        case WM_DESTROY: {
            HWND self = dlg;
            messageBoxes.navigator.compare_exchange_strong(self, nullptr);
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

intptr_t showMessageBox(HWND owner) {
    BoxState box{boxRequest.mode,
                 {boxRequest.line1, boxRequest.line2, boxRequest.line3, boxRequest.line4},
                 boxRequest.autoClose,
                 nullptr,
                 false};
    if (box.mode == BoxNavigator) {
        box.target = reinterpret_cast<HWND>(boxRequest.result);
    } else {
        boxRequest.result = 0;
    }
    ++messageBoxes.open;
    INT_PTR result = DialogBoxParamA(app.instance, MAKEINTRESOURCEA(IDD_MESSAGE_BOX), owner,
                                     boxProc, reinterpret_cast<LPARAM>(&box));
    // A box that could not be shown was not agreed to. DialogBoxParamA gives
    // -1, or 0 (the timed-out result) for an owner that is no longer a window.
    if (result < 0 || !box.shown) result = 2;

    boxRequest = BoxRequest{.result = result};
    --messageBoxes.open;
    return result;
}

void raiseSearchNavigatorAbove(HWND target) {
    if (HWND navigator = messageBoxes.navigator.load())
        PostMessageA(navigator, kBoxRaise, reinterpret_cast<WPARAM>(target), 0);
}

bool retargetSearchNavigator(HWND target) {
    HWND navigator = messageBoxes.navigator.load();
    return navigator &&
           SendMessageA(navigator, kBoxRetarget, reinterpret_cast<WPARAM>(target), 0) == 1;
}
