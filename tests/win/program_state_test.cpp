// The window layer's state, reset by resetProgramState as the portable
// modules' is (tests/unit/program_state_test.cpp): a test that left a window
// handle or an "open" flag behind would have the next one talk to a
// destroyed window or refuse to open a dialog.
#include "program_state.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "core/main_window.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/dialogs/message_box.h"
#include "ui/options/options_sheet.h"
#include "ui/presentation/main_children.h"

namespace {

void standInEditor(HWND, int32_t) {}

// One member changed stands for its struct: a struct left out of the reset keeps it.
struct LeftBehind {
    const char* state;
    void (*change)();
    bool (*fresh)();
};

const LeftBehind kLeftBehind[] = {
    {"app", [] { app.mainWindow = GetDesktopWindow(); }, [] { return app.mainWindow == nullptr; }},
    {"mainWindowState", [] { mainWindowState.autoExitRequested = true; },
     [] { return !mainWindowState.autoExitRequested; }},
    {"mainChildren", [] { mainChildren.paintedAreaTop = 0; },
     [] { return mainChildren.paintedAreaTop == kPaintedAreaTop; }},
    {"optionsSheet", [] { optionsSheet.templateEditor = standInEditor; },
     [] { return optionsSheet.templateEditor == editTemplateInEditor; }},
    {"alarmEditor", [] { alarmEditor.templateEditing = true; },
     [] { return !alarmEditor.templateEditing; }},
    {"boxRequest", [] { boxRequest.line2 = "Confirm?"; },
     [] { return boxRequest.line2 == nullptr; }},
    {"messageBoxes", [] { setSearchStatus("3 of 5"); },
     [] { return messageBoxes.searchStatus[0] == 0; }},
};

TEST(ProgramState, ResetPutsBackWhatATestLeftInEachWindowModulesState) {
    for (const LeftBehind& s : kLeftBehind) s.change();
    resetProgramState();
    for (const LeftBehind& s : kLeftBehind) EXPECT_TRUE(s.fresh()) << s.state;
}

// What the test program's main set up once for every test stays.
TEST(ProgramState, ResetKeepsTheInstanceTheDialogsLoadFrom) {
    const HINSTANCE instance = app.instance;
    ASSERT_NE(instance, nullptr);
    resetProgramState();
    EXPECT_EQ(app.instance, instance);
}

}  // namespace
