// loadSettings over arbitrary settings-file bytes. The input is split into the
// main file and its " Bak" copy; the first byte says which of them exist and
// how the corruption question is answered.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fake_platform.h"
#include "platform/file.h"
#include "program_state.h"
#include "storage/data_locations.h"
#include "storage/settings.h"
#include "test_files.h"

namespace {

std::string dir;  // the scratch directory, program form, ends in '\\'

void put(const std::string& path, const uint8_t* data, size_t size) {
    if (!writeFileBytes(hostPath(path), std::string(reinterpret_cast<const char*>(data), size)))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TempDirectory scratch("tockwise-settings-fuzz");  // removed at exit
    if (!scratch.ok()) abort();
    dir = scratch.program();
    directoryCreate((dir + "program").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t control = data[0];
    size_t mainSize = (static_cast<size_t>(data[1]) << 8 | data[2]) % (size - 2);
    const uint8_t* mainBytes = data + 3;
    const uint8_t* backupBytes = mainBytes + mainSize;
    size_t backupSize = size - 3 - mainSize;

    const std::string mainFile = dir + "dTokAlm.dat";
    const std::string backupFile = mainFile + " Bak";
    fileDelete(mainFile.c_str());
    fileDelete(backupFile.c_str());
    fileDelete((dir + "sTokAlm.dat").c_str());
    if (control & 1) put(mainFile, mainBytes, mainSize);
    if (control & 2) put(backupFile, backupBytes, backupSize);

    resetProgramState();
    fake.boxAnswers.push_back((control >> 2) & 3);
    std::snprintf(dataLocations.dataDirectory, sizeof dataLocations.dataDirectory, "%s",
                  dir.c_str());
    std::snprintf(dataLocations.programDirectory, sizeof dataLocations.programDirectory,
                  "%sprogram\\", dir.c_str());
    std::snprintf(dataLocations.databasePath, sizeof dataLocations.databasePath, "%ssTokAlm.dat",
                  dir.c_str());
    std::memset(&settings, (control & 16) ? 0x41 : 0, sizeof settings);

    int state = loadSettings(dir.c_str());
    if (state != 0 && state != 2 && state != 5 && state != 6 && state != 7) abort();
    if (state == 0) return 0;
    // Everything later treats these as terminated texts.
    size_t total =
        std::strlen(settings.alarmDatabasePath) + std::strlen(dataLocations.databasePath);
    for (const auto& server : settings.timeServers) total += std::strlen(server);
    if (state != 2)
        for (uint8_t b : settings.reserved)
            if (b) abort();
    saveSettings((control & 32) != 0);
    // Whatever was loaded, the saved file is whole and its reserved bytes are zero.
    uint8_t saved[2008 + 1];
    FileHandle f = fileOpenExisting(mainFile.c_str(), false, FileShare::Read);
    int64_t got = fileRead(f, 0, saved, sizeof saved);
    fileClose(f);
    if (got != 2008 || std::memcmp(saved, "TOCK1270", 8) != 0) abort();
    for (size_t i = 8 + 1068; i < 2008; ++i)
        if (saved[i]) abort();
    return total > 100000 ? 1 : 0;
}
