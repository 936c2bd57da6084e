/*
 * Lists the names that match a wildcard pattern, appending to whatever the caller's vector already
 * holds.
 */
#include "platform/directory.h"

#include <windows.h>

bool platformListDirectory(const char* pattern, std::vector<std::string>* names) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        // Bare names without the directory; subdirectories, including "." and "..", come through
        // as well.
        names->push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}
