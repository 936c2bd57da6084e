#pragma once
// Opening files through the shell. Windows: ShellExecuteA.
#include <cstdint>

// Opens file with its default verb and the given parameters, no working
// directory, shown the default way. Returns the shell's result: above 32 means
// the file was started.
intptr_t platformShellOpen(const char* file, const char* parameters);
