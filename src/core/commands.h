#pragma once
// The main window's commands: every toolbar button, both pop-up menus and
// the two drop-down lists arrive here as WM_COMMAND.
#include <windows.h>

#include <cstdint>

// WM_COMMAND of MainWindow.
void onCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Runs the alarm editor on currentSlot unless it is already open; then
// deletes a cancelled new slot and asks for a list refresh and a rescan.
void openEditor(HWND owner);

// The slot of the list's focused row: in view 2 the number in column 0 is the
// slot, elsewhere the 1-based position among the alarms. -1 when no row has
// the focus, the row is an explanatory one or no record matches.
int32_t selectedAlarm();
// The selected alarm comes back by itself ("Repeat Every", "Selected Days"),
// so "Skip Next" applies to it. False while another thread holds the database.
bool selectedAlarmRepeats();
// selectedAlarm, and without one the status bar says that an alarm must be
// selected first.
int32_t selectedAlarmOrNote();

// Opens the user guide "ReadMe.htm" of the program directory with the
// shell. When it is missing, or the shell cannot open it, a message box owned
// by owner (MainWindow when null) says so and names the file.
void openReadMe(HWND owner = nullptr);
