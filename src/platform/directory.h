#pragma once
// Listing a folder. Windows: FindFirstFileA, FindNextFileA, FindClose.
#include <string>
#include <vector>

// Appends the name of every entry that matches pattern (a folder path followed
// by a mask such as "\*.wav" or "/*.*"; either slash) to names, in the order
// the system returns them. Folders and the "." and ".." entries are included
// when the mask matches them. False when the folder cannot be listed.
bool platformListDirectory(const char* pattern, std::vector<std::string>* names);
