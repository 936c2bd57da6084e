#include "platform/paths.h"

#include <shlobj.h>
#include <windows.h>

#include <cstring>

bool platformProgramPath(char* out, size_t size) {
    if (size == 0) return false;
    out[0] = 0;
    // The path of the running program itself; a path the buffer cannot hold
    // whole is a failure, never a shortened (wrong) directory.
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return false;
    if (length >= size) return false;
    std::memcpy(out, path, length);
    out[length] = 0;
    return true;
}

bool platformAppDataFolder(char* out, size_t size) {
    if (size == 0) return false;
    out[0] = 0;
    char folder[MAX_PATH + 1] = {};  // the call requires at least MAX_PATH characters
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE)) return false;
    size_t length = std::strlen(folder);
    while (length > 0 && folder[length - 1] == '\\') folder[--length] = 0;
    if (length == 0 || length >= size) return false;
    std::memcpy(out, folder, length + 1);
    return true;
}
