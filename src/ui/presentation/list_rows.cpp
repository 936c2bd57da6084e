#include "ui/presentation/list_rows.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "storage/held_slot.h"

namespace {

// Every cell's text, terminated, one after the other; a row's eight cells
// start at starts[row * kAlarmColumns + column]. Rows are 2.4 KB as
// AlarmRow; kept this way a refresh of 65,535 rows stays a few megabytes.
std::vector<char> texts;
std::vector<uint32_t> starts;
std::vector<int32_t> rowSlots;  // each row's alarm, -1 for a note

// The focused row's alarm, and the selected rows' alarms (sorted), kept
// true across moves; the selection may be every row, so it follows the
// moves as one list rather than a held slot per row.
HeldSlot focusedAlarm;
std::mutex selectionLock;
std::vector<int32_t> selectedAlarms;
bool restoring = false;  // our own state changes are not the user's

void followSelection(const SlotMoves& moves) {
    std::lock_guard<std::mutex> hold(selectionLock);
    for (int32_t& slot : selectedAlarms) slot = moves.destinationOf(slot);
    std::sort(selectedAlarms.begin(), selectedAlarms.end());
}

[[maybe_unused]] const bool followingMoves = (addSlotMoveListener(followSelection), true);

int32_t rowSlot(LRESULT row) {
    return row >= 0 && static_cast<size_t>(row) < rowSlots.size() ? rowSlots[row] : kSlotGone;
}

void setRowState(HWND list, int row, UINT state, UINT mask) {
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The focus and the selection off the rows that have them, a few rows one
// at a time: for index -1 the list view of some systems visits every row,
// which at 65,535 rows was most of a refresh.
void clearRowStates(HWND list) {
    constexpr LRESULT kFewRows = 64;
    const LRESULT focused =
        SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    if (focused >= 0) setRowState(list, static_cast<int>(focused), 0, LVIS_FOCUSED);
    const LRESULT selected = SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0);
    if (selected == 0) return;
    if (selected > kFewRows) {
        setRowState(list, -1, 0, LVIS_SELECTED);
        return;
    }
    for (LRESULT row = -1;
         (row = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) >= 0;)
        setRowState(list, static_cast<int>(row), 0, LVIS_SELECTED);
}

}  // namespace

void clearListRows() {
    texts.clear();
    starts.clear();
    rowSlots.clear();
}

void addListRow(const AlarmRow& row) {
    // The whole row's room at once, then each text with its terminator: a
    // View All refresh adds 65,535 rows, eight texts each.
    size_t lengths[kAlarmColumns];
    size_t room = 0;
    for (int column = 0; column < kAlarmColumns; ++column) {
        lengths[column] = strnlen(row.text[column], kAlarmColumnSize - 1);
        room += lengths[column] + 1;
    }
    size_t at = texts.size();
    texts.resize(at + room);
    for (int column = 0; column < kAlarmColumns; ++column) {
        starts.push_back(static_cast<uint32_t>(at));
        std::memcpy(texts.data() + at, row.text[column], lengths[column]);
        texts[at + lengths[column]] = '\0';
        at += lengths[column] + 1;
    }
    rowSlots.push_back(row.slot);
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
    restoring = true;
    clearRowStates(list);
    // A new count updates the scroll bar, 12-27 ms at 65,535 rows under
    // Wine; the same count changes nothing the repaint below does not (no
    // row is focused now, so the list has nothing to scroll into view).
    if (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) != listRowCount())
        SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(listRowCount()), 0);
    const int32_t focused = focusedAlarm.get();
    {
        std::lock_guard<std::mutex> hold(selectionLock);
        for (size_t row = 0; row < rowSlots.size(); ++row) {
            const int32_t slot = rowSlots[row];
            if (slot < 0) continue;
            UINT state = 0;
            if (std::binary_search(selectedAlarms.begin(), selectedAlarms.end(), slot))
                state |= LVIS_SELECTED;
            if (slot == focused) state |= LVIS_FOCUSED;
            if (state) setRowState(list, static_cast<int>(row), state, state);
        }
    }
    restoring = false;
    InvalidateRect(list, nullptr, TRUE);
}

void noteListSelection(HWND list) {
    if (restoring) return;
    focusedAlarm =
        rowSlot(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    std::vector<int32_t> selected;
    for (LRESULT row = -1; (row = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                               LVNI_SELECTED)) >= 0;) {
        if (rowSlot(row) >= 0) selected.push_back(rowSlot(row));
    }
    std::sort(selected.begin(), selected.end());
    std::lock_guard<std::mutex> hold(selectionLock);
    selectedAlarms = std::move(selected);
}

int32_t focusedListAlarm(HWND list) {
    const LRESULT row = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    if (rowSlot(row) < 0) return kSlotGone;
    return focusedAlarm.get();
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
