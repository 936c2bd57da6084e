#include "ui/dialogs/read_me.h"

#include "platform/file.h"
#include "platform/shell.h"
#include "storage/data_locations.h"
#include "ui/app_state.h"
#include "ui/dialogs/message_box.h"
#include "util/text.h"
#include "util/user_interface.h"

void openReadMe(HWND owner) {
    char path[kPathSize];
    const bool named = joinText(path, sizeof(path), dataLocations.programDirectory, "ReadMe.htm");
    // The shell's own answer to a missing file differs from one browser to
    // the next and may be nothing at all; a Help that does nothing looks
    // broken, so say what is wrong and where the file was looked for.
    const char* problem = nullptr;
    const char* advice = nullptr;
    if (!named || !fileExists(path)) {
        problem = "The user guide is missing:";
        advice = "Reinstall Tockwise to restore it.";
    } else if (platformShellOpen(path, nullptr) <= 32) {
        problem = "Windows could not open the user guide:";
        advice = "Open it in a web browser yourself.";
    }
    if (!problem) return;
    boxRequest.mode = BoxMessage;
    boxRequest.line1 = problem;
    boxRequest.line2 = named ? path : dataLocations.programDirectory;
    boxRequest.line3 = nullptr;
    boxRequest.line4 = advice;
    boxRequest.autoClose = 0;
    showMessageBox(owner ? owner : app.mainWindow);
}
