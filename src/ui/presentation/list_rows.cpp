#include "ui/presentation/list_rows.h"

#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Every cell's text, terminated, one after the other; a row's eight cells
// start at starts[row * kAlarmColumns + column]. Rows are 2.4 KB as
// AlarmRow; kept this way a refresh of 65,535 rows stays a few megabytes.
std::vector<char> texts;
std::vector<uint32_t> starts;

}  // namespace

void clearListRows() {
    texts.clear();
    starts.clear();
}

void addListRow(const AlarmRow& row) {
    for (int column = 0; column < kAlarmColumns; ++column) {
        const char* text = row.text[column];
        const size_t length = strnlen(text, kAlarmColumnSize - 1);
        starts.push_back(static_cast<uint32_t>(texts.size()));
        texts.insert(texts.end(), text, text + length);
        texts.push_back('\0');
    }
}

void addListNote(const char* text) {
    AlarmRow row;
    std::strncpy(row.text[4], text, kAlarmColumnSize - 1);
    addListRow(row);
}

int listRowCount() { return static_cast<int>(starts.size() / kAlarmColumns); }

const char* listCell(int row, int column) {
    if (row < 0 || row >= listRowCount() || column < 0 || column >= kAlarmColumns) return "";
    return texts.data() + starts[static_cast<size_t>(row) * kAlarmColumns + column];
}

void showListRows(HWND list) {
    SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(listRowCount()), 0);
    InvalidateRect(list, nullptr, TRUE);
}

bool answerListCell(const NMHDR* header) {
    if (header->code == LVN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header));
        LVITEMA& item = info->item;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const char* text = listCell(item.iItem, item.iSubItem);
            const size_t room = static_cast<size_t>(item.cchTextMax) - 1;
            const size_t length = strnlen(text, room);
            std::memcpy(item.pszText, text, length);
            item.pszText[length] = '\0';
        }
        return true;
    }
    if (header->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header));
        LVITEMW& item = info->item;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const int n = MultiByteToWideChar(CP_ACP, 0, listCell(item.iItem, item.iSubItem), -1,
                                              item.pszText, item.cchTextMax);
            if (n == 0) item.pszText[item.cchTextMax - 1] = L'\0';
        }
        return true;
    }
    return false;
}
