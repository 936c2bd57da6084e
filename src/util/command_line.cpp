#include "util/command_line.h"

#include <cstring>

#include "util/text.h"
#include "util/user_interface.h"

namespace {
constexpr char kQuote = '"';
}  // namespace

int getCommandLineArgumentFrom(const char* commandLine, int n, char* out, size_t outSize,
                               bool* cut) {
    if (cut) *cut = false;
    size_t quotes = 0;
    for (const char* p = commandLine; *p; ++p) {
        if (*p == kQuote) ++quotes;
    }
    if (quotes % 2 != 0) return kUnbalancedQuotes;

    // The copy keeps every byte as it is; which spaces lie inside quotes is
    // kept beside it, so no byte value is taken from the user as a marker.
    char line[kCommandLineCopyChars + 1];
    bool quoted[kCommandLineCopyChars + 1] = {};
    size_t length = 0;
    bool inQuotes = false;
    for (; commandLine[length] && length < kCommandLineCopyChars; ++length) {
        char c = commandLine[length];
        if (c == '\t') c = ' ';
        if (c == kQuote) inQuotes = !inQuotes;
        quoted[length] = inQuotes;
        line[length] = c;
    }
    line[length] = 0;
    bool lineCut = commandLine[length] != 0;
    auto separator = [&](size_t i) { return line[i] == ' ' && !quoted[i]; };

    size_t pos = 0;
    while (separator(pos)) ++pos;
    int index = 0;
    while (index < n) {
        while (line[pos] && !separator(pos)) ++pos;
        if (!line[pos]) break;
        while (separator(pos)) ++pos;
        ++index;
    }
    if (n < 0 || index < n) {
        if (outSize > 0) out[0] = 0;
        return kNoSuchArgument;
    }

    size_t end = pos;
    while (line[end] && !separator(end)) ++end;
    // Ran into the end of the copy while the real argument goes on.
    char next = commandLine[length];
    bool argumentCut = lineCut && end == length && (inQuotes || (next != ' ' && next != '\t'));
    size_t written = 0;
    for (size_t i = pos; i < end; ++i) {
        char c = line[i];
        if (c == kQuote) continue;
        if (written + 1 >= outSize) {
            argumentCut = true;
            break;
        }
        out[written++] = c;
    }
    if (outSize > 0) out[written] = 0;
    if (cut) *cut = argumentCut;
    return written == 0 ? kEmptyArgument : kArgumentCopied;
}

void parseStartupSwitches(const char* commandLine, StartupSwitches* out) {
    *out = StartupSwitches{};
    char argument[kArgumentChars + 1] = {};
    for (int n = 1;; ++n) {
        bool cut = false;
        int result = getCommandLineArgumentFrom(commandLine, n, argument, sizeof argument, &cut);
        size_t length = textLength(argument);
        if (cut && std::strncmp(argument, "/b=", 3) == 0) {
            // A shortened path would name another file: not used, but said.
            out->databaseCut = true;
        } else if (cut && std::strncmp(argument, "/d=", 3) == 0) {
            // Its text is never used, so the switch still means what it says.
            out->usePerUserFolder = false;
            out->dataSwitchCut = true;
        } else if (!cut && length >= 2) {
            char lastTwo[3];
            rightPart(argument, lastTwo, sizeof lastTwo, 2);
            lowerCase(lastTwo);
            if (std::strcmp(lastTwo, "/q") == 0) {
                out->quiet = true;
            } else if (std::strcmp(lastTwo, "/r") == 0) {
                out->autoExit = true;
            } else if (std::strcmp(lastTwo, "/s") == 0) {
                out->stealth = 1;
            } else if (std::strncmp(argument, "/b=", 3) == 0) {
                copyText(argument + 3, out->databasePath);
                out->databaseGiven = true;
            } else if (std::strncmp(argument, "/d=", 3) == 0) {
                out->usePerUserFolder = false;
            }
        }
        if (result != kArgumentCopied) break;
    }
    // Arguments past the part the tokenizer reads do not exist for it; a
    // database or data switch among them is still said, not lost unseen.
    if (textLength(commandLine) > kCommandLineCopyChars) {
        const char* rest = commandLine + kCommandLineCopyChars;
        if (std::strstr(rest, "/b=")) out->databaseCut = true;
        if (std::strstr(rest, "/d=")) {
            out->usePerUserFolder = false;
            out->dataSwitchCut = true;
        }
    }
}

void reportCutSwitches(const StartupSwitches& switches) {
    if (switches.databaseCut)
        uiAsk(BoxMessage, "The alarm file named after \"/b=\" is too long for the command line.",
              nullptr, "Tockwise uses its usual alarm file.", nullptr);
    if (switches.dataSwitchCut)
        uiAsk(BoxMessage, "The text after \"/d=\" is too long for the command line.", nullptr,
              "The data files are kept in the program's folder as \"/d=\" asks.", nullptr);
}
