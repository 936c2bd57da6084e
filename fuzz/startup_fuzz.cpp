// Start-up over any set of data files on a disk in memory: the settings and
// their backup, the database and its backup, old files in the program
// directory, a "/b=" name, read-only files and a disk with little room; then
// the options sheet's "Change" and the save at the end. Besides what the
// sanitizers catch, it checks what a user relies on: no file's bytes are
// lost (a file that is set aside keeps them under its kept name), a readable
// database is never set aside, a file named with "/b=" that is not a
// database is left as it is, every file start-up makes is a whole database,
// and no file handle is left open.
#include "startup_world.h"

using namespace startup_world;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Stream in{data, size};
    const uint8_t present = in.byte();
    const uint8_t readOnly = in.byte();
    const bool perUser = !in.bit();
    // Unlimited, or a nearly full disk of up to 256 KiB.
    const uint64_t room = in.bit() ? UINT64_MAX : uint64_t{in.word()} * 4;
    freshStart();
    const std::string names[8] = {
        kData + "dTokAlm.dat",     kData + "dTokAlm.dat Bak",        kData + "sTokAlm.dat",
        kData + "sTokAlm.dat Bak", kProgram + "dTokAlm.dat",         kProgram + "sTokAlm.dat",
        kElsewhere + "alarms.dat", kData + "sTokAlm.dat Unreadable",
    };
    for (int i = 0; i < 8; ++i)
        if (present & (1 << i)) memoryFile(names[i], content(in), (readOnly >> i) & 1);
    const bool explicitPath = in.bit();
    const std::string explicitName = explicitPath ? pickPath(in) : std::string();
    for (int i = 0; i < 4; ++i) fake.boxAnswers.push_back(in.byte() % 3);

    const auto before = memoryFileContents();
    std::map<std::string, bool> wasDatabase;
    for (const auto& [name, bytes] : before) wasDatabase[name] = isDatabase(bytes);
    fileSeam.memoryRoom = room;

    locateDirectories(perUser);
    if (explicitPath) copyText(explicitName.c_str(), dataLocations.databasePath);
    const int result = startupDatabase(explicitPath);
    check(result >= -1 && result <= 1, "start-up result out of range");
    check(openSeamHandles() == (recordFile.file != kNoFile ? 1 : 0), "a handle left open");
    if (result < 0) {
        nothingLost(before, {});
        return 0;
    }

    // "Copy from this file at startup" replaces the data directory's file by design.
    std::vector<std::string> replaced;
    if (settings.databaseLocationMode == LocationCopyFromAtStartup)
        replaced.push_back(std::string(dataLocations.dataDirectory) + "sTokAlm.dat");
    nothingLost(before, replaced);
    const auto after = memoryFileContents();
    for (const auto& [name, bytes] : before) {
        bool mayGo = false;
        for (const std::string& r : replaced) mayGo = mayGo || r == name;
        // A database that can be read stays where it is, unchanged (at a
        // settings file's name it is an unusable settings file, kept aside).
        if (endsWith(name, "dTokAlm.dat") || endsWith(name, "dTokAlm.dat Bak")) continue;
        if (wasDatabase[name] && !mayGo && memoryFileBytes(name) != bytes) {
            std::fprintf(stderr, "%s\n", name.c_str());
            check(false, "a readable database was moved or changed");
        }
    }
    // Unless it names the configured database itself, which start-up repairs.
    std::string running = dataLocations.databasePath, named = explicitName;
    lowerCase(running.data());
    lowerCase(named.data());
    // (An unusable settings file named so is kept aside by the settings loader.)
    if (explicitPath && running != named && !endsWith(named, "dtokalm.dat") &&
        before.count(explicitName) && !wasDatabase[explicitName] &&
        memoryFileBytes(explicitName) != before.at(explicitName)) {
        std::fprintf(stderr, "%s\n", explicitName.c_str());
        check(false, "a /b= file that is not a database was touched");
    }
    for (const auto& [name, bytes] : after) {
        if (before.count(name) || keptName(name) || endsWith(name, "dTokAlm.dat")) continue;
        // A copy of a file that was there (the takeover, "Copy from") is no new file.
        bool copy = false;
        for (const auto& [n, b] : before) copy = copy || b == bytes;
        if (!copy && !isDatabase(bytes)) {
            std::fprintf(stderr, "%s\n", name.c_str());
            check(false, "start-up left a file that is not a whole database");
        }
    }
    if (recordFile.file != kNoFile) {
        check(recordFile.fieldCount == kAlarmFieldCount, "the open file is not an alarm database");
        check(fileSeam.memoryFiles.count(dataLocations.databasePath) != 0,
              "the open database has no name");
        if (fileSeam.memoryReadOnly.count(dataLocations.databasePath))
            check(dataLocations.databaseReadOnly, "a read-only database opened for writing");
    }

    // The options sheet's "Change": a usable choice replaces the data
    // directory's database; anything else leaves the open one as it was.
    if (in.bit()) {
        const std::string source = pickPath(in);
        const auto sourceBytes = memoryFileBytes(source);
        const std::string previous = dataLocations.databasePath;
        const bool wasOpen = recordFile.file != kNoFile;
        const bool changed = replaceDatabaseWithCopyOf(source.c_str());
        if (changed) {
            check(std::string(dataLocations.databasePath) ==
                      std::string(dataLocations.dataDirectory) + "sTokAlm.dat",
                  "the copy is not the data directory's database");
            check(sourceBytes && memoryFileBytes(dataLocations.databasePath) == sourceBytes,
                  "the copy differs from the chosen file");
        } else {
            check(std::string(dataLocations.databasePath) == previous,
                  "a refused change moved the database");
            if (wasOpen && (!sourceBytes || !isDatabase(*sourceBytes)))
                check(recordFile.file != kNoFile, "a refused change closed the database");
        }
        check(openSeamHandles() == (recordFile.file != kNoFile ? 1 : 0), "a handle left open");
    }

    if (saveSettings(true)) {
        const auto saved =
            memoryFileBytes(std::string(dataLocations.dataDirectory) + "dTokAlm.dat");
        check(saved && saved->size() == 2008 && saved->compare(0, 8, "TOCK1270") == 0,
              "a save said done without a whole file");
    }
    if (recordFile.file != kNoFile) closeFile(recordFile.file);
    check(openSeamHandles() == 0, "a handle left open at the end");
    return 0;
}
