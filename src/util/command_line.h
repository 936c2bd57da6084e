#pragma once
// The program's command-line tokenizer and its start-up switches. The caller
// passes the command line (GetCommandLineA on Windows).
//
// Length limits: the tokenizer works on a copy of at most
// kCommandLineCopyChars characters of the command line; anything after that is
// not seen (arguments there do not exist, an argument running across the
// limit ends at it). The double quotes are still counted over the whole line.
// An argument longer than outSize - 1 characters is cut to fit out. Either cut
// is reported through *cut so a caller can refuse to act on a partial path.
#include <cstddef>

#include "util/text.h"

constexpr size_t kCommandLineCopyChars = 195;  // a 196-byte working copy
constexpr size_t kArgumentChars = 191;         // a 192-byte argument buffer

enum CommandLineResult {
    kArgumentCopied = 1,
    kNoSuchArgument = 2,    // out is ""
    kUnbalancedQuotes = 3,  // out is left untouched
    kEmptyArgument = 4,     // out is ""
};

// Copies argument n (0 is the program) into out, quotes removed and quoted
// spaces kept; every other byte passes unchanged. Tabs count as spaces; every run of spaces starts
// the next argument, so a run at the end of the line opens one more, empty, argument. cut
// (optional) is set when the argument was shortened by either limit.
int getCommandLineArgumentFrom(const char* commandLine, int n, char* out, size_t outSize,
                               bool* cut = nullptr);

struct StartupSwitches {
    bool quiet = false;     // "/q"
    bool autoExit = false;  // "/r"
    int stealth = 0;        // "/s" gives 1
    bool databaseGiven = false;
    char databasePath[kPathSize] = {};  // the text after "/b="
    bool usePerUserFolder = true;       // "/d=" clears it
    bool databaseCut = false;           // a "/b=" argument was cut: no database taken from it
    bool dataSwitchCut = false;         // a "/d=" argument was cut (still applied)
};

// Examines arguments 1, 2, ... until the first one that is not an ordinary
// copied argument (missing, empty, or unbalanced quotes). Per argument, first
// match wins: last two characters case-folded "/q", "/r", "/s"; else first
// three characters exactly "/b=" or "/d=". An argument that had to be cut
// sets databaseCut when it starts with "/b=" (a shortened path would name the
// wrong database), still counts as "/d=" (whose text is not used) with
// dataSwitchCut, and matches nothing else.
void parseStartupSwitches(const char* commandLine, StartupSwitches* out);
// Tells the user about the cut switches of parseStartupSwitches.
void reportCutSwitches(const StartupSwitches& switches);
