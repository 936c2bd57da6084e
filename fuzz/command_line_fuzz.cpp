// The command-line tokenizer and the start-up switches over any bytes.
// Besides what the sanitizers catch: every argument fits its buffer and is
// terminated, and the arguments together hold exactly the bytes of the part
// of the line the tokenizer reads, quotes, spaces and tabs aside (no byte is
// taken for a marker and turned into another).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "util/command_line.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "command_line_fuzz: %s\n", what);
        abort();
    }
}

bool ordinary(unsigned char c) { return c != '"' && c != ' ' && c != '\t'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000) return 0;
    const std::string line(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));

    size_t expected[256] = {}, seen[256] = {};
    for (size_t i = 0; i < line.size() && i < kCommandLineCopyChars; ++i)
        ++expected[static_cast<unsigned char>(line[i])];
    bool anyCut = false;
    int result = kArgumentCopied;
    for (int n = 0; n < 200 && (result == kArgumentCopied || result == kEmptyArgument); ++n) {
        char out[kArgumentChars + 1 + 8];
        std::memset(out, 0x55, sizeof out);
        bool cut = false;
        result = getCommandLineArgumentFrom(line.c_str(), n, out, kArgumentChars + 1, &cut);
        check(result >= kArgumentCopied && result <= kEmptyArgument, "result out of range");
        if (result == kUnbalancedQuotes) break;
        const size_t length = strnlen(out, kArgumentChars + 1);
        check(length <= kArgumentChars, "argument not terminated inside its buffer");
        check(out[kArgumentChars + 1] == 0x55, "written past the buffer");
        check((result == kArgumentCopied) == (length > 0), "result does not match the text");
        anyCut = anyCut || cut;
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(out[i]);
            check(c != '"', "a quote left in an argument");
            check(c != '\t', "a tab left in an argument");
            ++seen[c];
        }
    }
    if (result != kUnbalancedQuotes && !anyCut) {
        for (int c = 0; c < 256; ++c)
            if (ordinary(static_cast<unsigned char>(c)))
                check(seen[c] == expected[c], "the arguments do not hold the line's bytes");
    }

    StartupSwitches switches;
    parseStartupSwitches(line.c_str(), &switches);
    const size_t pathLength = strnlen(switches.databasePath, sizeof switches.databasePath);
    check(pathLength < sizeof switches.databasePath, "database path not terminated");
    check(pathLength + 3 <= kArgumentChars, "database path longer than an argument");
    if (!switches.databaseGiven) check(pathLength == 0, "a path without the switch");
    // A cut "/d=" still applies: its text is never used.
    if (switches.dataSwitchCut) check(!switches.usePerUserFolder, "a cut /d= was dropped");
    return 0;
}
