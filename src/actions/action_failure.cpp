/*
 * Turns a failed action into the two texts of a tray balloon and shows them. The failure kind
 * picks the sentence; the path is handed over apart from the fixed words around it, and for a
 * failed start the shell's result code picks the ending. failureBalloon only builds the texts, and
 * reportActionFailure passes them on to the user interface. No state is kept between calls, so
 * reporting a failure once is up to the caller.
 */
#include "actions/action_failure.h"

#include <cstring>

#include "storage/alarm_record.h"
#include "util/text.h"
#include "util/user_interface.h"

namespace {

// text into out, cut with "..." when it does not fit.
void putCut(char* out, size_t size, const char* text) {
    copyText(text, out, size);
    // The four bytes are three dots and the terminator: a 64-byte title keeps 60 characters of a
    // text of 64 or more, while one of 63 fits whole.
    if (std::strlen(text) >= size && size > 4) std::memcpy(out + size - 4, "...", 4);
}

// The shell's own result codes (the old WinExec numbers), as a user reads them.
const char* shellReason(intptr_t code) {
    // Each ending starts with the quote that closes the path, because NotStarted puts only the
    // opening quote before it.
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

}  // namespace

FailureBalloon failureBalloon(const char* alarmText, uint32_t action, ActionFailure why,
                              const char* target, const char* mask, intptr_t shellCode) {
    // Zeroed, so a reason outside the cases below leaves an empty text, not stray bytes.
    FailureBalloon b{};
    // A null or empty alarm text falls back to the action's name, and an empty name to "Alarm", so
    // the title is never blank.
    const char* name = alarmText && alarmText[0] ? alarmText : actionInfo(action).name;
    putCut(b.title, sizeof b.title, name[0] ? name : "Alarm");

    const char* path = target ? target : "";
    char* text = b.text;
    const size_t size = sizeof b.text;
    switch (why) {
        case ActionFailure::FileMissing:
            joinCutPath(text, size, "The file \"", path, "\" was not found.");
            break;
        case ActionFailure::FolderWithoutMatch: {
            const bool waves = mask && std::strcmp(mask, "/*.wav") == 0;
            joinCutPath(text, size, "The folder \"", path,
                        waves ? "\" holds no .wav file." : "\" holds no file.");
            break;
        }
        case ActionFailure::NotStarted:
            // With path C:\a.txt and code 2 this reads: "C:\a.txt" was not found.
            joinCutPath(text, size, "\"", path, shellReason(shellCode));
            break;
        case ActionFailure::MediaNotOpened:
            joinCutPath(text, size, "\"", path, "\" could not be opened for playing.");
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
