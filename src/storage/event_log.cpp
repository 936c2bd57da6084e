// The event log: dataLocations.dataDirectory + "dLog.txt", one stamped line per entry,
// rotated into "dLogOld.txt" once it passes 100000 bytes.
#include "storage/event_log.h"

#include <cstring>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/locale.h"
#include "storage/data_locations.h"
#include "util/text.h"
#include "util/version.h"

namespace {

constexpr const char kBanner[] = "Tockwise v" TOCKWISE_VERSION " Log\r\n \r\n";
constexpr int64_t kRotateAbove = 100000;
constexpr size_t kTimeWidth = 9;
constexpr size_t kDateWidth = 35;

// Callers run on the UI thread and on worker threads; the file is opened
// without sharing, so without this lock a second caller would lose its line.
std::mutex logLock;

bool writeBanner(FileHandle file) {
    return fileWrite(file, 0, kBanner, sizeof kBanner - 1) == int64_t(sizeof kBanner - 1);
}

// text padded with spaces, or cut, to exactly width bytes.
void appendFixed(std::string& line, const char* text, size_t width) {
    size_t n = std::strlen(text);
    if (n > width) n = width;
    line.append(text, n);
    line.append(width - n, ' ');
}

}  // namespace

void writeLogLine(const char* message) {
    std::lock_guard<std::mutex> hold(logLock);

    // One reading of the directory for both names; the options sheet may move
    // it on the UI thread meanwhile.
    char directory[kPathSize];
    copyDataDirectory(directory, sizeof directory);
    char path[kPathSize];
    char oldPath[kPathSize];
    copyText(directory, path);
    appendText(path, "dLog.txt");
    copyText(directory, oldPath);
    appendText(oldPath, "dLogOld.txt");

    FileHandle file = fileOpenAlways(path, FileShare::None);
    if (file == kNoFile) return;

    int64_t size = fileSize(file);
    if (size == 0) {
        writeBanner(file);
    } else if (size > kRotateAbove) {
        fileClose(file);
        if (fileCopy(path, oldPath, true)) {
            file = fileCreate(path, FileShare::None);
            if (file == kNoFile) return;
            writeBanner(file);
        } else {
            // Without a copy, starting afresh would throw the old entries
            // away: keep appending and try the rotation again next time.
            file = fileOpenAlways(path, FileShare::None);
            if (file == kNoFile) return;
        }
    }

    // One time for both stamps, so the date cannot run a day ahead of the time.
    CivilTime now = platformLocalTime();
    char timeText[64];
    char dateText[128];
    if (platformFormatTime(now, "HH' 'mm' 'ss", timeText, sizeof timeText) == 0) timeText[0] = 0;
    if (platformFormatLongDate(now, dateText, sizeof dateText) == 0) dateText[0] = 0;

    std::string line;
    appendFixed(line, timeText, kTimeWidth);
    appendFixed(line, dateText, kDateWidth);
    line += " : ";
    if (message) line += message;
    line += "\r\n";

    int64_t end = fileSize(file);
    if (end >= 0) fileWrite(file, static_cast<uint64_t>(end), line.data(), line.size());
    fileClose(file);
}
