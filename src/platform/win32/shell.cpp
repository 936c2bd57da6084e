#include "platform/shell.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/win32/system_library.h"

intptr_t platformShellOpen(const char* file, const char* parameters) {
    // The shell may hand the file to a COM handler. Callers run on the main
    // thread and on notification dialog threads; each keeps the apartment of
    // its first call until it ends, rather than paying for one every call.
    comReadyOnThisThread();
    static const auto execute =
        systemFunction<decltype(ShellExecuteA)>(SystemLibrary::Shell32, "ShellExecuteA");
    if (!execute) return SE_ERR_DLLNOTFOUND;
    HINSTANCE result =
        execute(nullptr, nullptr, file, parameters && *parameters ? parameters : nullptr, nullptr,
                SW_SHOWDEFAULT);
    return reinterpret_cast<intptr_t>(result);
}
