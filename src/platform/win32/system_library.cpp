#include "platform/win32/system_library.h"

#include <objbase.h>

#include <atomic>
#include <cstring>

namespace {

// In the order of SystemLibrary.
constexpr const char* kLibraryNames[] = {"comdlg32.dll", "msvfw32.dll", "ole32.dll",
                                         "shell32.dll",  "winmm.dll",   "ws2_32.dll"};
constexpr int kLibraries = sizeof kLibraryNames / sizeof kLibraryNames[0];
std::atomic<HMODULE> loaded[kLibraries];

enum class Apartment { Unknown, Ours, Theirs, None };
thread_local Apartment apartment = Apartment::Unknown;

}  // namespace

FARPROC systemProcedure(SystemLibrary library, const char* name) {
    const int index = static_cast<int>(library);
    if (index < 0 || index >= kLibraries) return nullptr;
    HMODULE module = loaded[index].load(std::memory_order_acquire);
    if (!module) {
        // Two threads may both load it; LoadLibraryEx counts references, so
        // the loser's handle is the same module and nothing leaks but a count.
        module = LoadLibraryExA(kLibraryNames[index], nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        // Without the flag the shell, and with it the per-user folder and
        // the tray icon, would be lost on such a system.
        if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
            module = loadFromSystemDirectory(kLibraryNames[index]);
        if (!module) return nullptr;
        loaded[index].store(module, std::memory_order_release);
    }
    return GetProcAddress(module, name);
}

HMODULE loadFromSystemDirectory(const char* file) {
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    const size_t name = std::strlen(file);
    if (length == 0 || length + 1 + name >= MAX_PATH) return nullptr;
    path[length] = '\\';
    std::memcpy(path + length + 1, file, name + 1);
    // A full path is not searched; the DLL's own imports are looked for
    // beside it first, in the system directory.
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool comReadyOnThisThread() {
    if (apartment == Apartment::Unknown) {
        using Initialize = decltype(CoInitializeEx);
        auto* initialize = systemFunction<Initialize>(SystemLibrary::Ole32, "CoInitializeEx");
        const HRESULT result =
            initialize ? initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
                       : E_FAIL;
        // S_FALSE: the thread had one of this kind already and the call
        // counted once more, so comThreadEnd undoes it as well.
        apartment = SUCCEEDED(result)              ? Apartment::Ours
                    : result == RPC_E_CHANGED_MODE ? Apartment::Theirs
                                                   : Apartment::None;
    }
    return apartment != Apartment::None;
}

void comThreadEnd() {
    if (apartment == Apartment::Ours) {
        using Uninitialize = decltype(CoUninitialize);
        if (auto* uninitialize =
                systemFunction<Uninitialize>(SystemLibrary::Ole32, "CoUninitialize"))
            uninitialize();
    }
    apartment = Apartment::Unknown;
}
