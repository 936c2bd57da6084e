#pragma once
// The user guide, opened from every Help entry.
#include <windows.h>

// Opens the user guide "ReadMe.htm" of the program directory with the
// shell. When it is missing, or the shell cannot open it, a message box owned
// by owner (app.mainWindow when null) says so and names the file.
void openReadMe(HWND owner = nullptr);
