#pragma once
// The rows of the main window's alarm list. The list view holds no texts of
// its own (LVS_OWNERDATA): the rows live here and the list asks for each
// cell as it draws or reads it, so a refresh of ten thousand alarms costs one
// pass over them instead of one insert per row and column.
#include <windows.h>

#include "schedule/alarm_list.h"

void clearListRows();
void addListRow(const AlarmRow& row);
// A row with only its text column, for the explanatory rows.
void addListNote(const char* text);
// Hands the row count to the list view and repaints it. The focus and the
// selection are kept by alarm, not by row: the rows that show the focused
// and selected alarms (wherever a move or this refresh put them) are
// focused and selected again, and a deleted alarm's row is neither.
void showListRows(HWND list);
// LVN_ITEMCHANGED / LVN_ODSTATECHANGED of the alarm list: the alarms of the
// focused and selected rows are noted (held, so they follow moves).
void noteListSelection(HWND list);
// The alarm of the focused row: -1 with no row focused, an explanatory row,
// or once that alarm is deleted.
int32_t focusedListAlarm(HWND list);
int listRowCount();
// The text of one cell; "" outside the rows.
const char* listCell(int row, int column);
// LVN_GETDISPINFOA / LVN_GETDISPINFOW of the alarm list: copies the cell
// asked for into the list's buffer. False for any other notification.
bool answerListCell(const NMHDR* header);
