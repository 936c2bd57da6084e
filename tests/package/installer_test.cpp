// The packaged program as a user gets it: scripts/test.sh builds the
// installer (scripts/package.sh) and runs these tests in a fresh Wine prefix,
// with TOCKWISE_SETUP naming the installer. In order, as a user would go:
// a silent installation (files, uninstall entry, Start-menu shortcut, the
// Run value), the installed program started with its window and its Help
// opening the installed guide, an update over an older version while the
// program runs, and the silent uninstallation, which keeps the alarms and
// settings unless asked to remove them.
//
// Each test builds on the state the one before it left; a failure early on
// fails those after it as well.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "data_files.h"
#include "program_files.h"
#include "storage/alarm_record.h"
#include "ui/options/options_rules.h"
#include "util/time_value.h"
#include "util/version.h"

namespace {

constexpr DWORD kSetupWaitMs = 60000;
constexpr DWORD kWindowWaitMs = 15000;
constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tockwise";
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The program's "Help!" toolbar button and the "Help" entry of both menus,
// and "Exit".
constexpr WPARAM kToolbarHelp = 12;
constexpr WPARAM kMenuHelp = 2001;
constexpr WPARAM kMenuExit = 2002;

std::string setupPath() {
    const char* path = std::getenv("TOCKWISE_SETUP");
    return path ? path : "";
}

std::string knownFolder(int id) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// "%LOCALAPPDATA%\Programs\Tockwise\"
std::string installFolder() { return knownFolder(CSIDL_LOCAL_APPDATA) + "\\Programs\\Tockwise\\"; }
std::string shortcutPath() { return knownFolder(CSIDL_PROGRAMS) + "\\Tockwise.lnk"; }

// Where the association stub below writes the files it was asked to open.
std::string openedListPath() {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "tockwise-opened.txt";
}

bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> fileBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    if (!bytes.empty() &&
        !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
        got = 0;
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::optional<std::string> registryText(const char* key, const char* value) {
    char data[1024] = {};
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(data);
}

bool registryKeyExists(const char* key) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

void setRegistryText(const char* key, const char* value, const std::string& data,
                     HKEY root = HKEY_CURRENT_USER) {
    RegSetKeyValueA(root, key, value, REG_SZ, data.c_str(), static_cast<DWORD>(data.size() + 1));
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct Process {
    HANDLE handle = nullptr;
    DWORD id = 0;
};

Process launch(const std::string& application, const std::string& arguments) {
    std::string commandLine = "\"" + application + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(application.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        ADD_FAILURE() << "cannot start " << commandLine << ": " << GetLastError();
        return {};
    }
    CloseHandle(info.hThread);
    return {info.hProcess, info.dwProcessId};
}

// The exit code, or -1 when the program could not run or did not end in time.
long runToEnd(const std::string& application, const std::string& arguments) {
    Process run = launch(application, arguments);
    if (!run.handle) return -1;
    long code = -1;
    DWORD exitCode = 0;
    if (WaitForSingleObject(run.handle, kSetupWaitMs) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(run.handle, &exitCode)) {
        code = static_cast<long>(exitCode);
    }
    CloseHandle(run.handle);
    return code;
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

// The visible main window ("AlarmBox") of a process, waiting for it.
HWND visibleMainWindowOf(DWORD processId) {
    const DWORD start = GetTickCount();
    do {
        WindowSearch search{processId, nullptr};
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<WindowSearch*>(param);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                char className[32] = {};
                GetClassNameA(window, className, sizeof className);
                if (owner == s->processId && std::strcmp(className, "AlarmBox") == 0 &&
                    IsWindowVisible(window)) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(100);
    } while (GetTickCount() - start < kWindowWaitMs);
    return nullptr;
}

// The target of a shell shortcut.
std::string shortcutTarget(const std::string& link) {
    std::string target;
    IShellLinkA* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink)))) {
        return target;
    }
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        std::wstring wide(link.begin(), link.end());
        char path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ)) &&
            SUCCEEDED(shellLink->GetPath(path, sizeof path, nullptr, 0))) {
            target = path;
        }
        file->Release();
    }
    shellLink->Release();
    return target;
}

// The picture files that the installed guide shows, as written in it.
std::vector<std::string> guidePictures(const std::string& guide) {
    std::vector<std::string> pictures;
    for (size_t at = guide.find("src=\""); at != std::string::npos; at = guide.find("src=\"", at)) {
        at += 5;
        pictures.push_back(guide.substr(at, guide.find('"', at) - at));
    }
    return pictures;
}

TimeValue at(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute) {
    TimeValue value = 0;
    civilToTime({year, month, 0, day, hour, minute, 0, 0}, &value);
    return value;
}

// What the first installation left, for the later tests to compare with.
std::string installedGuide;
std::string dataAfterUpdate;

class InstalledTockwise : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite() { CoUninitialize(); }

    std::string program() const { return installFolder() + "Tockwise.exe"; }
    std::string uninstaller() const { return installFolder() + "Uninstall.exe"; }

    // Waits until the uninstaller, which runs from a copy of itself, has
    // taken the program folder away.
    bool programFolderGone() const {
        for (int i = 0; i < 300; ++i) {
            if (!exists(installFolder())) return true;
            Sleep(100);
        }
        return false;
    }
};

TEST_F(InstalledTockwise, SilentSetupInstallsTheProgramTheGuideAndTheSample) {
    ASSERT_FALSE(setupPath().empty()) << "TOCKWISE_SETUP names the installer";
    ASSERT_FALSE(exists(installFolder())) << "the prefix must be fresh";
    ASSERT_EQ(runToEnd(setupPath(), "/S"), 0);

    for (const char* file : {"Tockwise.exe", "ReadMe.htm", "TokAuto.txt", "Uninstall.exe"})
        EXPECT_TRUE(exists(installFolder() + file)) << file;
    const auto guide = fileBytes(installFolder() + "ReadMe.htm");
    ASSERT_TRUE(guide);
    installedGuide = *guide;
    const std::vector<std::string> pictures = guidePictures(*guide);
    EXPECT_FALSE(pictures.empty());
    for (std::string picture : pictures) {
        std::replace(picture.begin(), picture.end(), '/', '\\');
        EXPECT_TRUE(exists(installFolder() + picture)) << "the guide shows " << picture;
    }
    // The program is the one the build made, not a stale copy.
    EXPECT_EQ(fileBytes(installFolder() + "Tockwise.exe"), fileBytes(exeWindowsPath()));
}

TEST_F(InstalledTockwise, SetupRegistersTheUninstallEntryAndTheStartMenuShortcut) {
    const std::string folder = installFolder().substr(0, installFolder().size() - 1);
    EXPECT_EQ(registryText(kUninstallKey, "DisplayName"), "Tockwise");
    EXPECT_EQ(registryText(kUninstallKey, "DisplayVersion"), TOCKWISE_VERSION_FULL);
    EXPECT_EQ(registryText(kUninstallKey, "Publisher"), "Tockwise");
    EXPECT_EQ(registryText(kUninstallKey, "InstallLocation"), folder);
    EXPECT_EQ(registryText(kUninstallKey, "UninstallString"), "\"" + uninstaller() + "\"");
    EXPECT_EQ(registryText(kUninstallKey, "QuietUninstallString"), "\"" + uninstaller() + "\" /S");
    EXPECT_EQ(registryText(kUninstallKey, "DisplayIcon"), program() + ",0");

    ASSERT_TRUE(exists(shortcutPath()));
    EXPECT_EQ(lowerCase(shortcutTarget(shortcutPath())), lowerCase(program()));
}

// The installer's "Start with Windows" writes what the Options sheet's
// Auto-Start writes, so the sheet and the installer agree on it.
TEST_F(InstalledTockwise, StartWithWindowsWritesTheRunValueOfTheOptionsSheet) {
    char command[600] = {};
    ASSERT_TRUE(autoStartCommand(installFolder().c_str(), command, sizeof command));
    EXPECT_EQ(registryText(kRunKey, "Tockwise.exe"), std::string(command));
}

// The shell opens the guide through the .htm association; in this prefix it
// names this test program, which writes down what it was given
// (main below), instead of a browser. Wine's shell reads the associations of
// the machine only (HKLM\Software\Classes), not the user's.
TEST_F(InstalledTockwise, InstalledProgramShowsItsWindowAndHelpOpensTheInstalledGuide) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    setRegistryText("Software\\Classes\\.htm", nullptr, "TockwiseTest.Page", HKEY_LOCAL_MACHINE);
    setRegistryText("Software\\Classes\\TockwiseTest.Page\\shell\\open\\command", nullptr,
                    "\"" + std::string(self) + "\" --record-open \"%1\"", HKEY_LOCAL_MACHINE);
    DeleteFileA(openedListPath().c_str());

    Process run = launch(program(), "");
    ASSERT_NE(run.handle, nullptr);
    HWND window = visibleMainWindowOf(run.id);
    ASSERT_NE(window, nullptr) << "the first start shows the main window";

    PostMessageA(window, WM_COMMAND, kToolbarHelp, 0);
    PostMessageA(window, WM_COMMAND, kMenuHelp, 0);
    const std::string guide = lowerCase(installFolder() + "ReadMe.htm");
    std::string opened;
    for (int i = 0; i < 150; ++i) {
        opened = lowerCase(fileBytes(openedListPath()).value_or(""));
        if (opened == guide + "\n" + guide + "\n") break;
        Sleep(100);
    }
    EXPECT_EQ(opened, guide + "\n" + guide + "\n") << "both Help entries open the installed guide";

    PostMessageA(window, WM_COMMAND, kMenuExit, 0);
    EXPECT_EQ(WaitForSingleObject(run.handle, kWindowWaitMs), WAIT_OBJECT_0);
    CloseHandle(run.handle);
    EXPECT_TRUE(exists(dataFolder() + "sTokAlm.dat")) << "the first run made its database";
}

TEST_F(InstalledTockwise, UpdatingOverAnOlderVersionEndsTheRunningProgramAndKeepsTheAlarms) {
    ASSERT_TRUE(exists(program()));
    // The user's alarms of the older version.
    const std::string alarms =
        alarmDatabaseBytes({{.time = at(2040, 3, 14, 9, 30), .text = "Dentist at half past nine"},
                            {.repeatType = RepeatEvery,
                             .time = at(2040, 1, 5, 7, 0),
                             .repeatInterval = 1,
                             .text = "Bins out",
                             .repeatUnit = UnitWeeks}});
    ASSERT_TRUE(writeBytes(dataFolder() + "sTokAlm.dat", alarms));
    // An older installation: another guide and version.
    ASSERT_TRUE(writeBytes(installFolder() + "ReadMe.htm", "the older guide"));
    setRegistryText(kUninstallKey, "DisplayVersion", "1.26.0.1");

    Process run = launch(program(), "");
    ASSERT_NE(run.handle, nullptr);
    ASSERT_NE(visibleMainWindowOf(run.id), nullptr);

    EXPECT_EQ(runToEnd(setupPath(), "/S"), 0);
    EXPECT_EQ(WaitForSingleObject(run.handle, 0), WAIT_OBJECT_0)
        << "setup asks the running program to exit before it replaces it";
    DWORD exitCode = 99;
    GetExitCodeProcess(run.handle, &exitCode);
    EXPECT_EQ(exitCode, 0u) << "the program ended by its own Exit, not killed";
    CloseHandle(run.handle);

    EXPECT_EQ(fileBytes(installFolder() + "ReadMe.htm"), installedGuide);
    EXPECT_EQ(registryText(kUninstallKey, "DisplayVersion"), TOCKWISE_VERSION_FULL);
    const auto data = fileBytes(dataFolder() + "sTokAlm.dat");
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, alarms) << "the update keeps the alarms as they were";
    EXPECT_TRUE(exists(dataFolder() + "dTokAlm.dat"));
    dataAfterUpdate = *data;
}

TEST_F(InstalledTockwise, SilentUninstallRemovesTheProgramAndKeepsTheData) {
    ASSERT_TRUE(exists(uninstaller()));
    ASSERT_EQ(runToEnd(uninstaller(), "/S"), 0);
    EXPECT_TRUE(programFolderGone());
    EXPECT_FALSE(exists(shortcutPath()));
    EXPECT_FALSE(registryKeyExists(kUninstallKey));
    EXPECT_EQ(registryText(kRunKey, "Tockwise.exe"), std::nullopt);

    EXPECT_EQ(fileBytes(dataFolder() + "sTokAlm.dat"), dataAfterUpdate)
        << "the alarms stay byte for byte";
    EXPECT_TRUE(exists(dataFolder() + "dTokAlm.dat")) << "and so do the settings";
}

TEST_F(InstalledTockwise, UninstallRemovesTheDataWhenAskedToAndSetupCanLeaveAutoStartOff) {
    ASSERT_EQ(runToEnd(setupPath(), "/S /AUTOSTART=0"), 0);
    EXPECT_TRUE(exists(program()));
    EXPECT_EQ(registryText(kRunKey, "Tockwise.exe"), std::nullopt);

    ASSERT_EQ(runToEnd(uninstaller(), "/S /REMOVEDATA"), 0);
    EXPECT_TRUE(programFolderGone());
    for (int i = 0; i < 100 && exists(dataFolder()); ++i) Sleep(100);
    EXPECT_FALSE(exists(dataFolder())) << "the box removes the alarms and settings";
    EXPECT_FALSE(exists(knownFolder(CSIDL_APPDATA) + "\\Brellin")) << "and their empty parent";
}

// The stand-in for a browser: appends the file it was asked to open.
int recordOpenedFile(const char* file) {
    FILE* list = std::fopen(openedListPath().c_str(), "ab");
    if (!list) return 1;
    std::fprintf(list, "%s\n", file);
    std::fclose(list);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--record-open") == 0) return recordOpenedFile(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
