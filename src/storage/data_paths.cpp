// The data locations, on their own so that every module can link them
// without pulling in the database start-up code.
#include "storage/data_locations.h"
#include "util/text.h"

DataLocations dataLocations;

void setDataDirectory(const char* path) {
    char copy[kPathSize];
    copyText(path, copy);  // path may be dataLocations.dataDirectory itself or change meanwhile
    std::lock_guard<std::mutex> hold(dataLocations.dataDirectoryLock);
    copyText(copy, dataLocations.dataDirectory);
}

void copyDataDirectory(char* out, size_t size) {
    std::lock_guard<std::mutex> hold(dataLocations.dataDirectoryLock);
    copyText(dataLocations.dataDirectory, out, size);
}
