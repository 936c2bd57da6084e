#include "ui/dialogs/folder_window.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/win32/system_library.h"

namespace {
// What the shell says is not reported: a folder that is gone opens nothing.
void shellOpenFolder(const char* path) {
    static const auto execute =
        systemFunction<decltype(ShellExecuteA)>(SystemLibrary::Shell32, "ShellExecuteA");
    if (execute) execute(nullptr, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL);
}
}  // namespace

void (*openFolderWindow)(const char* path) = shellOpenFolder;
