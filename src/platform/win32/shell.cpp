#include "platform/shell.h"

#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>

intptr_t platformShellOpen(const char* file, const char* parameters) {
    // The shell may hand the file to a COM handler; callers run on the main
    // thread and on notification dialog threads, so each call brings its own
    // apartment (nothing to undo when the thread already has one).
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    HINSTANCE result =
        ShellExecuteA(nullptr, nullptr, file, parameters && *parameters ? parameters : nullptr,
                      nullptr, SW_SHOWDEFAULT);
    if (SUCCEEDED(com)) CoUninitialize();
    return reinterpret_cast<intptr_t>(result);
}
