// Folder listing for the native build, with the Windows wildcard rules the
// program's masks need: '*' and '?' match case-insensitively, "*.*" matches
// every name.
#include "platform/directory.h"

#include <dirent.h>

#include <cctype>
#include <cstring>

namespace {

// Lists a folder by cutting the pattern at its last slash into folder and mask, then testing each
// entry name with a matcher that calls itself for the rest of mask and name.
bool matches(const char* mask, const char* name) {
    if (*mask == 0) return *name == 0;
    if (*mask == '*') {
        // The star first takes nothing, then one more character per turn, up to the whole name.
        for (const char* n = name;; ++n) {
            if (matches(mask + 1, n)) return true;
            if (*n == 0) return false;
        }
    }
    if (*name == 0) return false;
    if (*mask != '?' && std::tolower(static_cast<unsigned char>(*mask)) !=
                            std::tolower(static_cast<unsigned char>(*name))) {
        return false;
    }
    return matches(mask + 1, name + 1);
}

}  // namespace

bool platformListDirectory(const char* pattern, std::vector<std::string>* names) {
    std::string p = pattern ? pattern : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    size_t cut = p.rfind('/');
    std::string folder = ".";
    std::string mask = p;
    if (cut != std::string::npos) {
        folder.assign(p, 0, cut);
        mask.erase(0, cut + 1);
    }
    if (folder.empty()) folder.assign(1, '/');
    // Taken literally, "*.*" would miss names without a dot.
    if (mask == "*.*") mask.resize(1);  // "*"

    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* entry = ::readdir(dir)) {
        if (matches(mask.c_str(), entry->d_name)) names->push_back(entry->d_name);
    }
    ::closedir(dir);
    return true;
}
