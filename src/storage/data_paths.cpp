// The three path variables, on their own so that every module can link them
// without pulling in the database start-up code.
#include <mutex>

#include "storage/data_locations.h"
#include "util/text.h"

char programDirectory[kPathSize];
char dataDirectory[kPathSize];
char currentDatabasePath[kPathSize];
bool usePerUserFolder = true;
bool databaseReadOnly = false;

namespace {
std::mutex dataDirectoryLock;
}  // namespace

void setDataDirectory(const char* path) {
    char copy[kPathSize];
    copyText(path, copy);  // path may be dataDirectory itself or change meanwhile
    std::lock_guard<std::mutex> hold(dataDirectoryLock);
    copyText(copy, dataDirectory);
}

void copyDataDirectory(char* out, size_t size) {
    std::lock_guard<std::mutex> hold(dataDirectoryLock);
    copyText(dataDirectory, out, size);
}
