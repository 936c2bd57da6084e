#include "actions/action_failure.h"

#include <cstring>

#include "storage/alarm_record.h"
#include "util/text.h"
#include "util/user_interface.h"

namespace {

// text into out, cut with "..." when it does not fit.
void putCut(char* out, size_t size, const char* text) {
    copyText(text, out, size);
    if (std::strlen(text) >= size && size > 4) std::memcpy(out + size - 4, "...", 4);
}

// The shell's own result codes (the old WinExec numbers), as a user reads them.
const char* shellReason(intptr_t code) {
    switch (code) {
        case 0:
        case 8:
            return "\" could not be started: not enough memory.";
        case 2:
            return "\" was not found.";
        case 3:
            return "\": the folder was not found.";
        case 5:
            return "\" could not be started: access denied.";
        case 11:
            return "\" is not a program Windows can run.";
        case 26:
        case 32:
            return "\" could not be opened: it is in use.";
        case 27:
        case 31:
            return "\": no program is set to open files of this type.";
        default:
            return "\" could not be started.";
    }
}

// prefix + path + suffix into out; a path too long for it loses its middle,
// so the reason at the end and the file name stay readable.
void withPath(char* out, size_t size, const char* prefix, const char* path, const char* suffix) {
    const size_t fixed = std::strlen(prefix) + std::strlen(suffix);
    const size_t length = std::strlen(path);
    copyText(prefix, out, size);
    if (fixed + length < size) {
        appendText(out, size, path);
    } else if (fixed + 3 + 2 < size) {
        const size_t room = size - 1 - fixed - 3;  // characters of the path that fit
        const size_t tail = room / 2 + room % 2;
        const size_t head = room - tail;
        const size_t at = std::strlen(out);
        std::memcpy(out + at, path, head);
        std::memcpy(out + at + head, "...", 3);
        std::memcpy(out + at + head + 3, path + length - tail, tail);
        out[at + head + 3 + tail] = '\0';
    }
    appendText(out, size, suffix);
}

}  // namespace

FailureBalloon failureBalloon(const char* alarmText, uint32_t action, ActionFailure why,
                              const char* target, const char* mask, intptr_t shellCode) {
    FailureBalloon b{};
    const char* name = alarmText && alarmText[0] ? alarmText : actionInfo(action).name;
    putCut(b.title, sizeof b.title, name[0] ? name : "Alarm");

    const char* path = target ? target : "";
    char* text = b.text;
    const size_t size = sizeof b.text;
    switch (why) {
        case ActionFailure::FileMissing:
            withPath(text, size, "The file \"", path, "\" was not found.");
            break;
        case ActionFailure::FolderWithoutMatch: {
            const bool waves = mask && std::strcmp(mask, "/*.wav") == 0;
            withPath(text, size, "The folder \"", path,
                     waves ? "\" holds no .wav file." : "\" holds no file.");
            break;
        }
        case ActionFailure::NotStarted:
            withPath(text, size, "\"", path, shellReason(shellCode));
            break;
        case ActionFailure::MediaNotOpened:
            withPath(text, size, "\"", path, "\" could not be opened for playing.");
            break;
        case ActionFailure::NoTimeServer:
            copyText("No time server answered; the clock was not changed.", text, size);
            break;
        case ActionFailure::ClockNotSet:
            copyText(
                "A time server answered, but the clock could not be set (this needs the right "
                "to change the system time).",
                text, size);
            break;
    }
    return b;
}

void reportActionFailure(const char* alarmText, uint32_t action, ActionFailure why,
                         const char* target, const char* mask, intptr_t shellCode) {
    const FailureBalloon b = failureBalloon(alarmText, action, why, target, mask, shellCode);
    uiShowBalloon(b.title, b.text);
}
