#include "platform/paths.h"

#include <shlobj.h>
#include <windows.h>

#include <cstring>

#include "platform/win32/system_library.h"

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
    // Only the shell knows where Windows keeps this user's folder (it may be
    // redirected); this look-up is what loads the shell on most starts.
    static const auto folderPath = systemFunction<decltype(SHGetSpecialFolderPathA)>(
        SystemLibrary::Shell32, "SHGetSpecialFolderPathA");
    char folder[MAX_PATH + 1] = {};  // the call requires at least MAX_PATH characters
    if (!folderPath || !folderPath(nullptr, folder, CSIDL_APPDATA, FALSE)) return false;
    size_t length = std::strlen(folder);
    while (length > 0 && folder[length - 1] == '\\') folder[--length] = 0;
    if (length == 0 || length >= size) return false;
    std::memcpy(out, folder, length + 1);
    return true;
}
