// The Help commands without a user guide beside the program: a message names
// the missing file instead of nothing happening; F1 in the editor is one of them. (Opening the
// guide that is there is checked end to end on the installed program, tests/package/.)
#include "ui/dialogs/read_me.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "data_files.h"
#include "program_state.h"
#include "resource.h"
#include "storage/data_locations.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "util/text.h"
#include "util/version.h"
#include "win_driver.h"

namespace {

struct SeenBox {
    bool shown = false;
    HWND owner = nullptr;
    std::string lines[4];
};

// Waits for the program's message box, reads it and presses Continue.
SeenBox readAndDismissBox() {
    SeenBox seen;
    HWND box = findDialog(TOCKWISE_TITLE);
    if (!box) return seen;
    seen.shown = true;
    seen.owner = GetWindow(box, GW_OWNER);
    for (int line = 0; line < 4; ++line) seen.lines[line] = itemText(box, IDC_BOX_LINE1 + line);
    PostMessageA(box, WM_COMMAND, IDC_BOX_BUTTON1, 0);
    return seen;
}

TEST(ReadMe, MissingGuideIsReportedWithItsPathOverTheAskingWindow) {
    resetProgramState();
    TempDirectory dir("tockwise-readme");
    ASSERT_TRUE(dir.ok());
    copyText(dir.program().c_str(), dataLocations.programDirectory);
    HWND owner = CreateWindowExA(0, "STATIC", "asking window", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                 nullptr, nullptr, app.instance, nullptr);
    ASSERT_NE(owner, nullptr);

    SeenBox seen;
    std::thread reader([&seen] { seen = readAndDismissBox(); });
    openReadMe(owner);
    reader.join();

    ASSERT_TRUE(seen.shown) << "a missing guide must be reported";
    EXPECT_EQ(seen.owner, owner);
    EXPECT_EQ(seen.lines[0], "The user guide is missing:");
    EXPECT_EQ(seen.lines[1], dir.program() + "ReadMe.htm");
    EXPECT_EQ(seen.lines[3], "Reinstall Tockwise to restore it.");
    DestroyWindow(owner);
}

// F1 in a dialog reaches it as WM_HELP; the editor's opens the guide like its
// Help! button, with the message over the editor.
TEST(ReadMe, F1InTheEditorOpensTheGuide) {
    resetProgramState();
    applyDefaults();
    TempDirectory dir("tockwise-readme-editor");
    ASSERT_TRUE(dir.ok());
    copyText(dir.program().c_str(), dataLocations.programDirectory);
    copyText(dir.program().c_str(), dataLocations.dataDirectory);
    ASSERT_TRUE(openAlarmDatabase(dir.host() + "sTokAlm.dat", {{.text = "Tea"}}));
    editorTarget.slot = 0;
    editorTarget.mode = EditExisting;
    HWND editor = createAlarmEditor(nullptr);
    ASSERT_NE(editor, nullptr);

    SeenBox seen;
    std::thread reader([&seen] { seen = readAndDismissBox(); });
    HELPINFO help{};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    SendMessageA(editor, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    reader.join();

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, editor);
    EXPECT_EQ(seen.lines[1], dir.program() + "ReadMe.htm");
    DestroyWindow(editor);
    closeFile(recordFile.file);
}

}  // namespace
