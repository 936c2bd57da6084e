#pragma once
// The About dialog (template 1025, "About Tockwise"): the program's name and
// two information views, "Prog Dirs" and "Diagnostics".
#include <windows.h>

extern bool AboutOpen;  // set while the dialog is open

// Runs the dialog modally; a call while it is already open does nothing.
void showAbout(HWND owner);

// The texts of the two views.
void aboutDirectoriesText(char* out, size_t size);
void aboutDiagnosticsText(char* out, size_t size);
