// The older settings format ("TOCK1260") and its database takeover, through
// start-up: the old file in the data directory or the program directory, as
// the main file or its backup, naming a database in the program directory
// (in any case) or elsewhere, with or without that file and with or without
// a database already in the data directory. Checks: a takeover copies the
// old database into the data directory (never over a database already
// there) and leaves the old one as it was; any other path becomes the
// custom location, unchanged.
#include "startup_world.h"

using namespace startup_world;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Stream in{data, size};
    freshStart();
    const bool inProgramDirectory = in.bit();
    const bool asBackup = in.bit();
    const std::string folder = inProgramDirectory ? kProgram : kData;
    std::string configured = pickPath(in);
    Settings record{};
    record.trayTipMode = 1;
    record.databaseLocationMode = in.byte() % 4;
    setField(record.alarmDatabasePath, configured);
    configured = record.alarmDatabasePath;  // as the field holds it
    memoryFolder(kData);
    memoryFile(folder + (asBackup ? "dTokAlm.dat Bak" : "dTokAlm.dat"),
               settingsFileBytes(record, "TOCK1260"));
    std::string unusable;
    if (asBackup && in.bit()) {
        unusable = in.bytes(64);
        memoryFile(folder + "dTokAlm.dat", unusable);  // an unusable main file
    }
    const bool sourceThere = in.bit();
    // Not over the old settings file itself, nor a folder.
    if (sourceThere && configured != kElsewhere && !fileSeam.memoryFiles.count(configured))
        memoryFile(configured, databaseBytes(in));
    const bool dataDatabaseThere = in.bit();
    if (dataDatabaseThere && !fileSeam.memoryFiles.count(kData + "sTokAlm.dat"))
        memoryFile(kData + "sTokAlm.dat", databaseBytes(in));
    fake.boxAnswers.push_back(1);
    const auto before = memoryFileContents();
    const auto sourceBefore = memoryFileBytes(configured);
    const auto dataBefore = memoryFileBytes(kData + "sTokAlm.dat");

    locateDirectories(true);
    const int result = startupDatabase(false);
    // A main file of a version before 1.2 ends the program before the backup.
    if (unusable.compare(0, 4, "TOCK") == 0 && unusable.compare(0, 6, "TOCK12") != 0) {
        check(result == -1, "a file before 1.2 did not end the start");
        return 0;
    }
    check(result == 0, "an older settings file is no first run");
    nothingLost(before, {});
    // A readable old database stays as it was (one that cannot be read may be
    // kept aside: its bytes are still there, see nothingLost).
    // (At a settings file's name it is an unusable settings file instead.)
    if (sourceBefore && isDatabase(*sourceBefore) && !endsWith(configured, "dTokAlm.dat"))
        check(memoryFileBytes(configured) == sourceBefore, "the old database was changed");

    std::string directory = configured.substr(0, configured.find_last_of('\\') + 1);
    std::string program = kProgram;
    lowerCase(directory.data());
    lowerCase(program.data());
    if (directory == program) {
        check(settings.databaseLocationMode == LocationDefault, "a takeover keeps the custom mode");
        if (dataBefore && isDatabase(*dataBefore)) {
            check(memoryFileBytes(kData + "sTokAlm.dat") == dataBefore,
                  "the takeover overwrote a database in the data directory");
        } else if (!dataBefore && sourceBefore && isDatabase(*sourceBefore)) {
            check(memoryFileBytes(kData + "sTokAlm.dat") == sourceBefore,
                  "the old database was not taken over");
            check(std::string(dataLocations.databasePath) == kData + "sTokAlm.dat",
                  "not the taken-over copy");
        }
    } else {
        check(settings.databaseLocationMode == LocationCustom,
              "another path is no custom location");
        check(std::string(settings.alarmDatabasePath) == configured, "the custom path changed");
    }
    if (recordFile.file != kNoFile) closeFile(recordFile.file);
    check(openSeamHandles() == 0, "a handle left open");
    return 0;
}
