#pragma once
// Commands for the running program given on a second start's command line:
//   /add "YYYY-MM-DD HH:MM[:SS]" "text" [/action=NAME] [/file=PATH]
//        [/every=N UNIT | /days=MTWTFSS]
//   /export=FILE.ics   /import=FILE.ics
// The second start checks the command and hands its arguments to the running
// instance, which checks them again: anything on the desktop can send them.
#include <string>
#include <vector>

#include "schedule/alarm_exchange.h"
#include "schedule/icalendar.h"

// The arguments after the program name, split as the C runtime splits
// argv: quotes group, backslashes escape only before a quote, "" inside
// quotes is one quote.
std::vector<std::string> splitArguments(const char* commandLine);

struct RemoteCommand {
    enum Kind { None, Add, Export, Import } kind = None;
    AlarmValues alarm;  // Add
    std::string path;   // Export, Import
};

// None (true) when the first argument names no command, so the program starts
// as usual; false with *error, a sentence naming the fault, for anything
// malformed.
bool parseRemoteCommand(const std::vector<std::string>& arguments, RemoteCommand* command,
                        std::string* error);

// The arguments as one block for WM_COPYDATA, and back. Decoding fails for a
// block that is not such a list (the receiver trusts no sender).
std::string encodeArguments(const std::vector<std::string>& arguments);
bool decodeArguments(const void* data, size_t size, std::vector<std::string>* arguments);

// Runs a parsed command on the open database. An added or imported alarm
// needs a rescan afterwards (the caller's).
ExchangeResult runRemoteCommand(const RemoteCommand& command);
