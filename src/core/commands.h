#pragma once
// The main window's commands: every toolbar button, both pop-up menus and
// the two drop-down lists arrive here as WM_COMMAND.
#include <windows.h>

#include <cstdint>

// WM_COMMAND of app.mainWindow.
void onCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Runs the alarm editor on editorTarget.slot unless it is already open; then
// deletes a cancelled new slot and asks for a list refresh and a rescan.
void openEditor(HWND owner);

// Double-click on a row and command 2019: the editor on the selected alarm,
// or the status bar's note that none is selected.
void editSelectedAlarm(HWND window);
