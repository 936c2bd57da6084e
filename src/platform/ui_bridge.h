#pragma once
// The few calls from portable code back into the user interface.
#include <cstddef>

// Shows the program's own message box (modes 0 message, 1 confirm) owned by
// the main window, or by no window before it exists. Any line may be null.
// Returns 1 first button, 2 second (or Escape), 0 closed by its timer.
int platformMessageBox(int mode, const char* line1, const char* line2, const char* line3,
                       const char* line4);

// The system open (mode 0) or save (mode 1) dialog. filter is a list of
// zero-terminated pairs ending in an empty string. path (size bytes) holds the
// initial name and receives the chosen one; true when the user chose a file.
bool platformChooseFile(void* owner, char* path, size_t size, const char* filter, int mode);
