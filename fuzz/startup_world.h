#pragma once
// What the start-up fuzz targets share: the input read as a stream of
// choices, the program's folders on a disk in memory, and the files start-up
// may meet there (any bytes, whole or damaged databases and settings files).
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data_files.h"
#include "fake_file_seam.h"
#include "fake_platform.h"
#include "platform/file.h"
#include "program_state.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "util/text.h"

namespace startup_world {

inline const std::string kProgram = "C:\\Program Files\\Tockwise\\";
inline const std::string kAppData = "C:\\Users\\Ann\\AppData\\Roaming";
inline const std::string kData = kAppData + "\\Brellin\\Tockwise\\";
inline const std::string kElsewhere = "D:\\Shared\\";

inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "startup fuzz: %s\n", what);
        abort();
    }
}

struct Stream {
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    bool bit() { return byte() & 1; }
    std::string bytes(size_t most) {
        size_t n = std::min<size_t>(word() % (most + 1), size - std::min(at, size));
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    }
};

// A path start-up may be pointed at: the usual files, elsewhere, a folder,
// one whose " Unreadable" name no longer fits, a name in another case.
inline std::string pickPath(Stream& in) {
    switch (in.byte() % 9) {
        case 0:
            return kData + "sTokAlm.dat";
        case 1:
            return kData + "sTokAlm.dat Bak";
        case 2:
            return kProgram + "sTokAlm.dat";
        case 3:
            return kElsewhere + "alarms.dat";
        case 4:
            return kElsewhere + "Old Alarms.DAT";
        case 5:
            return kData + "dTokAlm.dat";
        case 6:
            return kElsewhere;  // a folder
        case 7:
            return kElsewhere + std::string(590 - kElsewhere.size(), 'x');
        default:
            return "C:\\PROGRAM FILES\\TOCKWISE\\STOKALM.DAT";  // the program's folder
    }
}

// A settings record whose location fields point at one of those paths.
inline std::string settingsBytes(Stream& in, const char* tag) {
    Settings record{};
    record.trayTipMode = in.byte() % 3;
    record.databaseLocationMode = in.byte() % 5;
    setField(record.alarmDatabasePath, pickPath(in));
    std::string bytes = settingsFileBytes(record, tag);
    if (in.byte() % 4 == 0) bytes.resize(in.word() % bytes.size());  // cut short
    return bytes;
}

// An alarm database, whole or damaged at one place.
inline std::string databaseBytes(Stream& in) {
    std::vector<AlarmSpec> alarms(in.byte() % 12, zeroAlarm());
    for (size_t i = 0; i < alarms.size(); ++i) alarms[i].text = "alarm " + std::to_string(i);
    std::string bytes = alarmDatabaseBytes(alarms, (in.byte() % 3) * 10);
    switch (in.byte() % 6) {
        case 0:
            bytes.resize(in.word() % bytes.size());
            break;  // cut
        case 1:
            bytes[in.word() % bytes.size()] = static_cast<char>(in.byte());
            break;
        case 2:
            putWord(bytes, kCapacityOffset, in.word());
            break;  // a wrong capacity
        default:
            break;  // whole
    }
    return bytes;
}

// One file's content: any bytes, a database or a settings file.
inline std::string content(Stream& in) {
    switch (in.byte() % 5) {
        case 0:
            return in.bytes(3000);
        case 1:
        case 2:
            return databaseBytes(in);
        case 3:
            return settingsBytes(in, kSettingsTag);
        default:
            return settingsBytes(in, "TOCK1260");
    }
}

// A folder of the disk in memory, by both of its spellings.
inline void memoryFolder(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    fileSeam.memoryFolders.insert(path);
    fileSeam.memoryFolders.insert(path + "\\");
}

inline void memoryFile(const std::string& path, const std::string& bytes, bool readOnly = false) {
    fileSeam.memoryFiles[path] = std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
    if (readOnly) fileSeam.memoryReadOnly.insert(path);
}

inline std::optional<std::string> memoryFileBytes(const std::string& path) {
    auto it = fileSeam.memoryFiles.find(path);
    if (it == fileSeam.memoryFiles.end()) return std::nullopt;
    return std::string(it->second->begin(), it->second->end());
}

inline std::map<std::string, std::string> memoryFileContents() {
    std::map<std::string, std::string> contents;
    for (const auto& [name, bytes] : fileSeam.memoryFiles)
        contents[name] = std::string(bytes->begin(), bytes->end());
    return contents;
}

// A fresh process on an empty disk in memory with the program's folders.
inline void freshStart() {
    resetProgramState();
    closeSeamHandles();
    resetFileSeam();
    fileSeam.memory = true;
    clearMemoryFiles();
    fake.programPath = kProgram + "Tockwise.exe";
    fake.appDataFolder = kAppData;
    memoryFolder(kProgram);
    memoryFolder(kAppData);
    memoryFolder(kElsewhere);
}

// Whether bytes open as the alarm database (looked at on a scratch name;
// the database open before is opened again afterwards).
inline bool isDatabase(const std::string& bytes) {
    const std::string probe = "Z:\\probe.dat";
    memoryFile(probe, bytes);
    char saved[kPathSize];
    copyText(dataLocations.databasePath, saved);
    const bool wasOpen = recordFile.file != kNoFile;
    copyText(probe.c_str(), dataLocations.databasePath);
    const bool ok = openDatabase();
    if (recordFile.file != kNoFile) closeFile(recordFile.file);
    copyText(saved, dataLocations.databasePath);
    fileSeam.memoryFiles.erase(probe);
    if (wasOpen) check(openDatabase(), "the open database does not open again");
    return ok;
}

inline bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// True when the name is one start-up gives a file it keeps aside.
inline bool keptName(const std::string& name) {
    return name.find(" Unreadable") != std::string::npos;
}

// Every file there was is still somewhere, byte for byte, except the names
// in replaced (files start-up may overwrite by design).
inline void nothingLost(const std::map<std::string, std::string>& before,
                        const std::vector<std::string>& replaced) {
    const auto after = memoryFileContents();
    for (const auto& [name, bytes] : before) {
        bool mayGo = false;
        for (const std::string& r : replaced) {
            std::string a = name, b = r;
            lowerCase(a.data());
            lowerCase(b.data());
            mayGo = mayGo || a == b;
        }
        if (mayGo) continue;
        bool found = false;
        for (const auto& [n, b] : after) found = found || b == bytes;
        check(found, "a file's bytes are gone");
    }
}

}  // namespace startup_world
