// Any bytes as a second start's command line, and as the block a running
// instance receives: a parsed /add always holds an alarm the database can
// store, and an error always says what is wrong.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "schedule/remote_command.h"
#include "storage/alarm_record.h"

namespace {
void check(const std::vector<std::string>& args) {
    RemoteCommand command;
    std::string error;
    if (!parseRemoteCommand(args, &command, &error)) {
        if (error.empty()) std::abort();
        return;
    }
    if (command.kind == RemoteCommand::Add) {
        const AlarmValues& a = command.alarm;
        CivilTime c;
        if (a.text.size() > kAlarmTextMaxLength || a.target.size() > kTargetMaxLength ||
            a.action >= kActionCount || !timeToCivil(a.time, &c))
            std::abort();
        if (a.repeatType == RepeatEvery &&
            (a.repeatInterval < 1 || a.repeatUnit >= kRepeatUnitCount))
            std::abort();
    }
    if ((command.kind == RemoteCommand::Export || command.kind == RemoteCommand::Import) &&
        (command.path.empty() || command.path.size() > 259))
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> args = splitArguments(line.c_str());
    check(args);
    // What the sender encodes, the receiver decodes unchanged (a command
    // line holds no zero byte).
    std::vector<std::string> decoded;
    const std::string block = encodeArguments(args);
    if (!args.empty() && block.size() <= 64 * 1024 &&
        (!decodeArguments(block.data(), block.size(), &decoded) || decoded != args))
        std::abort();
    if (decodeArguments(data, size, &decoded)) check(decoded);
    return 0;
}
