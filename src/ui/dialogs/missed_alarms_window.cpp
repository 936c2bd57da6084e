/*
 * Shows missed alarms as rows of a four-column list in a modeless dialog. The first call creates
 * the dialog with its columns; later calls replace only the rows while it stays open. The shared
 * handle links the parts: creation sets it, WM_DESTROY clears it, and the message loop's handler
 * tests it before passing keys on.
 */
#include "ui/dialogs/missed_alarms_window.h"

#include <commctrl.h>

#include "resource.h"
#include "ui/app_state.h"

namespace {

HWND summary;

constexpr struct {
    const char* title;
    int width;  // dialog units
} kColumns[] = {{"Alarm", 118}, {"Due", 86}, {"Late", 70}, {"Outcome", 100}};

void addColumns(HWND dialog, HWND list) {
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    // The count here and in fill must match kColumns, and the cells must keep its order.
    for (int c = 0; c < 4; ++c) {
        RECT width{0, 0, kColumns[c].width, 0};
        MapDialogRect(dialog, &width);  // follows the dialog's font and DPI
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = width.right;
        column.pszText = const_cast<char*>(kColumns[c].title);
        SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
}

void fill(HWND list, const MissedAlarmLine* lines, size_t count) {
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < count; ++i) {
        const char* cells[4] = {lines[i].text, lines[i].due, lines[i].late, lines[i].outcome};
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(cells[0]);
        // The control reports where the row landed, which differs from i if the list sorts, so the
        // other cells use that index.
        const int row = static_cast<int>(
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        for (int c = 1; c < 4; ++c) {
            item.iItem = row;
            item.iSubItem = c;
            item.pszText = const_cast<char*>(cells[c]);
            SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        }
    }
}

INT_PTR CALLBACK summaryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            addColumns(dialog, GetDlgItem(dialog, IDC_MISSED_LIST));
            return TRUE;
        case WM_COMMAND:
            // Enter arrives as IDOK and Escape as IDCANCEL. A modeless dialog ends with
            // DestroyWindow; EndDialog is for modal ones.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) DestroyWindow(dialog);
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(dialog);
            return TRUE;
        case WM_DESTROY:
            // Without this the next call would fill a dead window instead of creating a new one.
            summary = nullptr;
            return TRUE;
    }
    return FALSE;
}

}  // namespace

void showMissedAlarmsWindow(const MissedAlarmLine* lines, size_t count) {
    if (!summary) {
        summary = CreateDialogParamA(app.instance, MAKEINTRESOURCEA(IDD_MISSED_ALARMS), nullptr,
                                     summaryProc, 0);
        if (!summary) return;
    }
    fill(GetDlgItem(summary, IDC_MISSED_LIST), lines, count);
    ShowWindow(summary, SW_SHOWNORMAL);
    SetForegroundWindow(summary);
}

HWND missedAlarmsWindow() { return summary; }

bool handleMissedAlarmsMessage(MSG* message) {
    // True means the message is already handled, so the loop must not dispatch it again.
    return summary && IsDialogMessageA(summary, message);
}
