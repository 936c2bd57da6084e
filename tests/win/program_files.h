#pragma once
// Where the real Tockwise.exe of the build and its per-user data live, for
// the end-to-end tests that run it under Wine.
#include <shlobj.h>
#include <windows.h>

#include <string>

// The build records a Unix path; Wine's drive Z: is the Unix root.
inline std::string exeWindowsPath() {
    std::string path = std::string("Z:") + TOCKWISE_EXE_PATH;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The program's data directory in this prefix: "%APPDATA%\Brellin\Tockwise\".
inline std::string dataFolder() {
    char appData[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE);
    return std::string(appData) + "\\Brellin\\Tockwise\\";
}

// Deletes the files of a folder, then the folder.
inline void removeFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}
