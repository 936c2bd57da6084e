#pragma once
// Where the program and the user's data live.
#include <cstddef>

// Full path of the running program file (GetModuleFileNameA).
bool platformProgramPath(char* out, size_t size);
// The user's application-data folder without a trailing backslash
// (SHGetSpecialFolderPathA with CSIDL_APPDATA, not created).
bool platformAppDataFolder(char* out, size_t size);
