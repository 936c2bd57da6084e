/*
 * Turns a small NAME=VALUE text into the global extraSettings and back. Loading reads the file
 * whole and hands it to the parser; saving formats the global and replaces the file with the
 * result. Because a save writes only what the global holds, a load has to come first, or the lines
 * kept in otherLines would be lost from the file.
 */
#include "storage/extra_settings.h"

#include <climits>
#include <cstdio>

#include "platform/file.h"
#include "storage/data_locations.h"
#include "util/text.h"

ExtraSettings extraSettings;

namespace {

// A settings file of a few lines; anything larger is not this file.
constexpr int64_t kMaxFileBytes = 64 * 1024;

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Lines are split at '\n' alone, so the '\r' of a CRLF ending is removed here; otherwise "1\r"
    // would not equal "1".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

// "slot,time,checksum": decimal, decimal, hexadecimal; anything else is none.
AlarmRunMark parseAlarmRun(const std::string& value) {
    unsigned long slot = 0;
    unsigned long long time = 0, digest = 0;
    int used = 0;
    // %n is not counted in the result, so 3 means all three numbers were read. Comparing used with
    // the length rejects trailing text: "12,500,1fz" stops at 9 of 10 characters. The '-' test is
    // needed because %lu accepts a minus sign and wraps the value.
    if (std::sscanf(value.c_str(), "%lu,%llu,%llx%n", &slot, &time, &digest, &used) != 3 ||
        static_cast<size_t>(used) != value.size() || slot > INT32_MAX || value[0] == '-')
        return {};
    return {static_cast<int32_t>(slot), time, digest};
}

bool pathOf(char* path, size_t size) {
    return joinText(path, size, dataLocations.dataDirectory, kExtraSettingsFileName);
}

}  // namespace

ExtraSettings parseExtraSettings(std::string_view text) {
    ExtraSettings values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        const size_t eq = line.find('=');
        const std::string name = eq == std::string::npos ? "" : trimmed(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trimmed(line.substr(eq + 1));
        if (name == "WakeForAlarms" && (value == "0" || value == "1")) {
            values.wakeForAlarms = value == "1";
        } else if (name == "LastAlarmRun") {
            values.lastAlarmRun = parseAlarmRun(value);
        } else if (!line.empty() && name != "WakeForAlarms") {
            // Lines without '=' have an empty name and are kept here too. A WakeForAlarms line
            // with a bad value is dropped, since formatExtraSettings writes its own.
            values.otherLines.push_back(line);
        }
    }
    return values;
}

std::string formatExtraSettings(const ExtraSettings& values) {
    std::string text = "WakeForAlarms=" + std::string(values.wakeForAlarms ? "1" : "0") + "\r\n";
    if (const AlarmRunMark& run = values.lastAlarmRun; run.slot >= 0) {
        // The longest line is 13 + 10 + 1 + 20 + 1 + 16 + 2 = 63 characters, so it fits with its
        // terminator.
        char line[80];
        std::snprintf(line, sizeof line, "LastAlarmRun=%ld,%llu,%llx\r\n",
                      static_cast<long>(run.slot), static_cast<unsigned long long>(run.time),
                      static_cast<unsigned long long>(run.digest));
        text += line;
    }
    for (const std::string& line : values.otherLines) text += line + "\r\n";
    return text;
}

void loadExtraSettings() {
    extraSettings = ExtraSettings{};
    char path[kPathSize];
    if (!pathOf(path, sizeof path)) return;
    FileHandle file = fileOpenExisting(path, false, FileShare::Read);
    if (file == kNoFile) return;
    const int64_t size = fileSize(file);
    std::string text;
    if (size > 0 && size <= kMaxFileBytes) {
        text.resize(static_cast<size_t>(size));
        // A short read counts as no text, so half a file never sets some of the values.
        if (fileRead(file, 0, text.data(), text.size()) != size) text.clear();
    }
    fileClose(file);
    extraSettings = parseExtraSettings(text);
}

bool saveExtraSettings() {
    char path[kPathSize], temporary[kPathSize];
    if (!pathOf(path, sizeof path) || !joinText(temporary, sizeof temporary, path, ".new"))
        return false;
    const std::string text = formatExtraSettings(extraSettings);
    FileHandle file = fileCreate(temporary, FileShare::None);
    if (file == kNoFile) return false;
    // Flushed before the move, so the real name is not given to data that has yet to reach the
    // disk.
    const bool written =
        fileWrite(file, 0, text.data(), text.size()) == static_cast<int64_t>(text.size()) &&
        fileFlush(file);
    fileClose(file);
    if (written && fileReplace(temporary, path)) return true;
    fileDelete(temporary);
    return false;
}
