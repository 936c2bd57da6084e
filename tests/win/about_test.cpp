// The About dialog in-process: it runs modally on the test thread while a
// second thread reads its views and presses its buttons.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/system_info.h"
#include "program_state.h"
#include "resource.h"
#include "storage/data_locations.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/folder_window.h"
#include "util/error_trace.h"
#include "util/text.h"
#include "win_driver.h"

namespace {

// CB_SETCURSEL does not make a combo box notify its parent, so the notification is sent by hand.
// Both calls wait for the dialog's thread, so the new view is in place on return.
void chooseView(HWND about, int index) {
    SendDlgItemMessageA(about, IDC_ABOUT_VIEW, CB_SETCURSEL, index, 0);
    SendMessageA(about, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_VIEW, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(about, IDC_ABOUT_VIEW)));
}

// Written on the dialog's thread and read on the second one, but only after the sent click has
// returned. The bar after each path shows the number and order of the calls.
std::string openedFolders;
void recordFolder(const char* path) { openedFolders += std::string(path) + "|"; }

TEST(AboutDialog, ShowsTheDirectoriesAndTheDiagnostics) {
    resetProgramState();
    copyText("C:\\Program Files\\Tockwise\\", dataLocations.programDirectory);
    copyText("C:\\Users\\me\\AppData\\Roaming\\Brellin\\Tockwise\\", dataLocations.dataDirectory);
    recordError(0);
    // The two codes appear later as "02", in the order recorded.
    recordError(2);
    openedFolders.clear();
    auto previousOpener = openFolderWindow;
    openFolderWindow = recordFolder;
    // Taken from the machine running the test, so the expected text holds on any system.
    char system[256];
    describeSystem(system, sizeof system);

    AboutOpen = false;
    bool openMeanwhile = false;
    const bool shown = runModal(
        "About Tockwise", [] { showAbout(nullptr); },
        [&](HWND about) {
            // Copied while the dialog is up; the flag itself is false again once showAbout
            // returns.
            openMeanwhile = AboutOpen;
            EXPECT_EQ(itemText(about, IDC_ABOUT_TEXT),
                      "Location of program:\r\nC:\\Program Files\\Tockwise\\\r\n\r\n"
                      "Where program stores user data:\r\n"
                      "C:\\Users\\me\\AppData\\Roaming\\Brellin\\Tockwise\\");
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(about, IDC_ABOUT_OPEN_DIRS)));
            EXPECT_EQ(itemText(about, IDC_ABOUT_OPEN_DIRS), "Open Dirs");
            SendDlgItemMessageA(about, IDC_ABOUT_OPEN_DIRS, BM_CLICK, 0, 0);
            EXPECT_EQ(openedFolders,
                      "C:\\Program Files\\Tockwise\\|"
                      "C:\\Users\\me\\AppData\\Roaming\\Brellin\\Tockwise\\|");
            EXPECT_EQ(SendDlgItemMessageA(about, IDC_ABOUT_VIEW, CB_GETCURSEL, 0, 0), 0);

            chooseView(about, 1);
            EXPECT_EQ(itemText(about, IDC_ABOUT_TEXT), std::string(system) + "\r\n\r\n02");
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(about, IDC_ABOUT_OPEN_DIRS)));

            // Escape does nothing; OK closes.
            SendMessageA(about, WM_COMMAND, IDCANCEL, 0);
            EXPECT_TRUE(IsWindow(about));
            // Posted, not sent, so this thread does not wait on a click that ends the dialog.
            PostMessageA(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
        });
    EXPECT_TRUE(shown) << "no About dialog";
    EXPECT_TRUE(openMeanwhile);
    EXPECT_FALSE(AboutOpen);
    // The opener and the error trace outlive this test, so both are put back for those that
    // follow.
    openFolderWindow = previousOpener;
    clearErrorTrace();
}

TEST(AboutDialog, FreshStartShowsTheSystemAndAnEmptyLine) {
    resetProgramState();
    char text[1200];
    aboutDiagnosticsText(text, sizeof text);
    char system[256];
    describeSystem(system, sizeof system);
    // With no errors recorded, the text ends right after the blank line.
    EXPECT_EQ(std::string(text), std::string(system) + "\r\n\r\n");
}

}  // namespace
