// The second start's commands: parsed once by the sender, to refuse a typing
// error at once, and again by the running instance before it acts.
#include "schedule/remote_command.h"

#include <cstring>
#include <utility>

#include "storage/alarm_record.h"
#include "util/text.h"

namespace {

// More than any honest command needs; a larger block is refused unread.
constexpr size_t kMaxArgumentBytes = 64 * 1024;
constexpr size_t kMaxPathLength = 259;

// Only A to Z change; other bytes, accented letters of a code page among them, stay as they are
// and must match exactly.
std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Only the text is folded, so the prefix must be given in lower case. A text shorter than the
// prefix compares unequal.
bool startsWith(const std::string& text, const char* prefix) {
    return folded(text.substr(0, std::strlen(prefix))) == prefix;
}

// "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", a date and time that exist.
bool parseTime(const std::string& text, TimeValue* time) {
    CivilTime c{};
    // The size test stands first: it keeps the fixed positions after it inside the string. With 16
    // characters there are no seconds to read, and they stay 0.
    const bool shape = (text.size() == 16 || text.size() == 19) && text[4] == '-' &&
                       text[7] == '-' && (text[10] == ' ' || text[10] == 'T') && text[13] == ':' &&
                       (text.size() == 16 || text[16] == ':');
    if (!shape || !readDigits(text, 0, 4, &c.year) || !readDigits(text, 5, 2, &c.month) ||
        !readDigits(text, 8, 2, &c.day) || !readDigits(text, 11, 2, &c.hour) ||
        !readDigits(text, 14, 2, &c.minute) ||
        (text.size() == 19 && !readDigits(text, 17, 2, &c.second)))
        return false;
    // Shape and digits alone would let 2026-02-31 through; this conversion refuses it.
    return civilToTime(c, time);
}

bool parseAction(const std::string& name, uint32_t* action) {
    for (uint32_t a = 0; a < kActionCount; ++a)
        if (folded(name) == folded(kActions[a].name) ||
            folded(name) == folded(kActions[a].shortName)) {
            *action = a;
            return true;
        }
    return false;
}

bool parseUnit(std::string name, uint32_t* unit) {
    name = folded(name);
    for (uint32_t u = 0; u < kRepeatUnitCount; ++u) {
        const std::string plural = folded(kRepeatUnitNames[u]);
        // The singular is the listed name less its last letter, so "Days" accepts both "days" and
        // "day".
        if (name == plural || name == plural.substr(0, plural.size() - 1)) {
            *unit = u;
            return true;
        }
    }
    return false;
}

// Seven places, Monday first: the day's letter to select it, '-' to leave it out.
bool parseDays(const std::string& text, uint8_t* days) {
    static constexpr char kLetters[] = "mtwtfss";
    if (text.size() != 7) return false;
    uint8_t mask = 0;
    for (size_t i = 0; i < 7; ++i) {
        const char c = folded(text.substr(i, 1))[0];
        // The text starts on Monday but bit 0 is Sunday, hence the shift by one: place 0 sets bit
        // 1 and place 6 wraps round to bit 0. MTWTF-- gives 0x3E.
        if (c == kLetters[i])
            mask = static_cast<uint8_t>(mask | 1u << ((i + 1) % 7));
        else if (c != '-')
            return false;
    }
    *days = mask;
    // Seven dashes are well formed but select no day, and such a rule would never repeat, so they
    // are refused too.
    return mask != 0;
}

bool parsePath(const std::string& argument, size_t prefix, std::string* path, std::string* error) {
    *path = argument.substr(prefix);
    if (path->empty() || path->size() > kMaxPathLength) {
        *error = "The file name after " + argument.substr(0, prefix) +
                 (path->empty() ? " is missing." : " is too long.");
        return false;
    }
    return true;
}

// Time and text have fixed places; the options after them come in any order. The alarm is filled
// in along the way, so after false it may be half set and must not be used.
bool parseAdd(const std::vector<std::string>& args, AlarmValues* alarm, std::string* error) {
    if (args.size() < 3) {
        *error = "/add needs a time (\"YYYY-MM-DD HH:MM\") and a text.";
        return false;
    }
    *alarm = AlarmValues{};
    alarm->action = ActionWindowOnly;
    if (!parseTime(args[1], &alarm->time)) {
        *error = "\"" + args[1] + "\" is not a time of the form YYYY-MM-DD HH:MM[:SS].";
        return false;
    }
    if (args[2].size() > kAlarmTextMaxLength) {
        *error =
            "The alarm text is longer than " + std::to_string(kAlarmTextMaxLength) + " characters.";
        return false;
    }
    alarm->text = args[2];
    bool action = false, file = false, repeat = false;
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The exchange marks the option as seen and hands back the earlier state, so the first use
        // passes and a second fails with the error set. /every and /days share one flag, which
        // makes them exclude each other.
        auto once = [&](bool& seen, const char* name) {
            if (seen) *error = std::string(name) + " is given twice.";
            return !std::exchange(seen, true);
        };
        if (startsWith(a, "/action=")) {
            if (!once(action, "/action")) return false;
            if (!parseAction(a.substr(8), &alarm->action)) {
                *error = "\"" + a.substr(8) + "\" is not an action (for example \"Run File\").";
                return false;
            }
        } else if (startsWith(a, "/file=")) {
            if (!once(file, "/file")) return false;
            if (a.size() - 6 > kTargetMaxLength || a.size() == 6) {
                *error = a.size() == 6 ? "The file after /file= is missing."
                                       : "The file after /file= is too long.";
                return false;
            }
            alarm->target = a.substr(6);
        } else if (startsWith(a, "/every=")) {
            if (!once(repeat, "A repeat (/every or /days)")) return false;
            std::string count = a.substr(7), unit;
            // The unit may sit in the same argument ("/every=2 Days" in quotes) or in the next
            // one, which is then consumed here so that the loop does not take it for an option.
            // With neither, the unit stays empty and is refused below.
            const size_t space = count.find(' ');
            if (space != std::string::npos) {
                unit = count.substr(space + 1);
                count.resize(space);
            } else if (i + 1 < args.size()) {
                unit = args[++i];
            }
            uint32_t n = 0;
            // Five digits at most keep n within 99999, far from overflow. A longer count is
            // already refused here, whatever n comes to in the loop.
            bool ok = !count.empty() && count.size() <= 5;
            for (char c : count) {
                ok = ok && c >= '0' && c <= '9';
                n = n * 10 + static_cast<uint32_t>(c - '0');
            }
            if (!ok || n < 1 || n > 32767 || !parseUnit(unit, &alarm->repeatUnit)) {
                *error =
                    "/every needs a count from 1 to 32767 and a unit (Seconds, Minutes, "
                    "Hours, Days, Weeks, Months or Years).";
                return false;
            }
            alarm->repeatType = RepeatEvery;
            alarm->repeatInterval = n;
        } else if (startsWith(a, "/days=")) {
            if (!once(repeat, "A repeat (/every or /days)")) return false;
            if (!parseDays(a.substr(6), &alarm->weekDays)) {
                *error =
                    "/days needs seven places, Monday first, each the day's letter or '-' "
                    "(for example /days=MTWTF--).";
                return false;
            }
            alarm->repeatType = RepeatSelectedDays;
        } else {
            *error = "\"" + a + "\" is not an option of /add.";
            return false;
        }
    }
    // Checked only after all options are read, because /file may come before the /action that
    // decides whether it is wanted.
    const TargetKind target = actionInfo(alarm->action).target;
    if (target == TargetHidden && file) {
        *error = std::string("The action \"") + actionName(alarm->action) + "\" takes no /file.";
        return false;
    }
    if (target != TargetHidden && !file) {
        *error = std::string("The action \"") + actionName(alarm->action) + "\" needs /file=" +
                 (target == TargetFolder ? "FOLDER."
                  : target == TargetName ? "NAME."
                                         : "PATH.");
        return false;
    }
    return true;
}

}  // namespace

// Gives the arguments without the program name, so the first element is already the command. An
// unclosed quote runs to the end of the line.
std::vector<std::string> splitArguments(const char* commandLine) {
    std::vector<std::string> args;
    if (!commandLine) return args;
    const char* p = commandLine;
    // The program name: quoted or up to the first blank, without escapes.
    if (*p == '"') {
        // Without a closing quote the name takes the whole line and no arguments are left.
        const char* close = std::strchr(p + 1, '"');
        p = close ? close + 1 : p + std::strlen(p);
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) return args;
        std::string arg;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            // Backslashes are counted first because their meaning depends on what follows. Before
            // a quote each pair gives one backslash, and an odd one left over makes the quote
            // literal: two and a quote give one backslash and open or close quoting, three give a
            // backslash and a quote character.
            size_t slashes = 0;
            while (*p == '\\') ++slashes, ++p;
            if (*p == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg += '"';
                    ++p;
                } else if (quoted && p[1] == '"') {
                    // A doubled quote inside quotes stands for one quote character, and quoting
                    // goes on.
                    arg += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                arg.append(slashes, '\\');
                // Tested again because the backslashes may have led up to the end or to a blank
                // that closes the argument.
                if (*p && (quoted || (*p != ' ' && *p != '\t'))) arg += *p++;
            }
        }
        // Pushed even when empty, so a bare "" keeps its place as an argument.
        args.push_back(std::move(arg));
    }
}

// True with kind None means that the arguments hold no command of this sort; false means that they
// do, but with a mistake described in error.
bool parseRemoteCommand(const std::vector<std::string>& args, RemoteCommand* command,
                        std::string* error) {
    *command = RemoteCommand{};
    if (args.empty()) return true;
    const std::string& first = args[0];
    if (folded(first) == "/add") {
        if (!parseAdd(args, &command->alarm, error)) return false;
        // Set only after parsing succeeds, so a refused command keeps kind None and running it
        // would do nothing.
        command->kind = RemoteCommand::Add;
        return true;
    }
    const bool exporting = startsWith(first, "/export="), importing = startsWith(first, "/import=");
    if (!exporting && !importing) return true;
    if (args.size() > 1) {
        *error = "\"" + args[1] + "\" cannot follow " + first.substr(0, 8) + "FILE.";
        return false;
    }
    // Both prefixes are eight characters long, so one offset serves either.
    if (!parsePath(first, 8, &command->path, error)) return false;
    command->kind = exporting ? RemoteCommand::Export : RemoteCommand::Import;
    return true;
}

// Each argument is closed by a zero byte, so an empty one survives as a lone zero. An empty list
// gives an empty block, which decodeArguments refuses.
std::string encodeArguments(const std::vector<std::string>& arguments) {
    std::string block;
    for (const std::string& a : arguments) {
        block += a;
        block += '\0';
    }
    return block;
}

bool decodeArguments(const void* data, size_t size, std::vector<std::string>* arguments) {
    // Cleared before any check, so a refused block leaves no arguments from an earlier call.
    arguments->clear();
    if (!data || size == 0 || size > kMaxArgumentBytes) return false;
    const char* bytes = static_cast<const char*>(data);
    // This final zero is what stops strlen inside the block; without it the last argument could be
    // read past the end.
    if (bytes[size - 1] != '\0') return false;
    for (size_t start = 0; start < size;) {
        const size_t length = std::strlen(bytes + start);
        arguments->emplace_back(bytes + start, length);
        // Steps over the zero as well: "/add", zero, zero is six bytes and gives "/add" at 0 and
        // an empty argument at 5.
        start += length + 1;
    }
    return true;
}

// Add uses only the alarm, Export and Import only the path; None touches nothing and still returns
// a result.
ExchangeResult runRemoteCommand(const RemoteCommand& command) {
    switch (command.kind) {
        case RemoteCommand::Add:
            return addAlarms({command.alarm});
        case RemoteCommand::Export:
            return exportAlarmsToFile(command.path.c_str());
        case RemoteCommand::Import:
            return importAlarmsFromFile(command.path.c_str());
        case RemoteCommand::None:
            break;
    }
    return {true, 0, ""};
}
