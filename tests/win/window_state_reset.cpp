// The window layer's part of resetProgramState.
#include "core/main_window.h"
#include "program_state.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/dialogs/message_box.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/main_children.h"

void resetWindowState() {
    // The instance stays: the test program's main sets it once, and every
    // dialog and icon of every test loads from it.
    app = AppState{.instance = app.instance};
    renewState(mainWindowState);
    renewState(mainChildren);
    renewState(optionsSheet);
    renewState(alarmEditor);
    renewState(boxRequest);  // the calling thread's, the one the tests fill
    renewState(messageBoxes);
}
