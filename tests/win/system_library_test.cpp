// The DLLs loaded at first use, and COM kept once per thread.
#include "platform/win32/system_library.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// The module's file lies in the system directory itself.
::testing::AssertionResult inSystemDirectory(HMODULE module) {
    char system[MAX_PATH] = {}, path[MAX_PATH] = {};
    const int length = static_cast<int>(GetSystemDirectoryA(system, sizeof system));
    GetModuleFileNameA(module, path, sizeof path);
    if (length > 0 && path[length] == '\\' && !std::strchr(path + length + 1, '\\') &&
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path, length, system, -1) == CSTR_EQUAL)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " is not in " << system;
}

TEST(SystemLibrary, LoadsFromTheSystemDirectoryOnFirstUse) {
    const struct {
        SystemLibrary library;
        const char* file;
        const char* function;
    } cases[] = {
        {SystemLibrary::Comdlg32, "comdlg32.dll", "GetOpenFileNameA"},
        {SystemLibrary::Msvfw32, "msvfw32.dll", "MCIWndCreateA"},
        {SystemLibrary::Ole32, "ole32.dll", "CoInitializeEx"},
        {SystemLibrary::Shell32, "shell32.dll", "Shell_NotifyIconA"},
        {SystemLibrary::Winmm, "winmm.dll", "PlaySoundA"},
        {SystemLibrary::Ws2_32, "ws2_32.dll", "WSAStartup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const FARPROC function = systemProcedure(c.library, c.function);
        ASSERT_NE(function, nullptr);
        HMODULE module = GetModuleHandleA(c.file);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(function, GetProcAddress(module, c.function));
        EXPECT_TRUE(inSystemDirectory(module));
        EXPECT_EQ(systemProcedure(c.library, "NoSuchFunction"), nullptr);
    }
}

// Where the search flag is refused, the full path of the system directory.
TEST(SystemLibrary, FallbackLoadsTheSystemDirectorysFileByItsFullPath) {
    HMODULE module = loadFromSystemDirectory("shell32.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, GetModuleHandleA("shell32.dll"));
    EXPECT_TRUE(inSystemDirectory(module));
    EXPECT_FALSE(inSystemDirectory(GetModuleHandleA(nullptr)));
    FreeLibrary(module);
    EXPECT_EQ(loadFromSystemDirectory("no_such_library.dll"), nullptr);
    EXPECT_EQ(loadFromSystemDirectory(std::string(MAX_PATH, 'a').c_str()), nullptr);
}

// Whether the calling thread has an apartment: a fresh CoInitializeEx says
// S_FALSE then (and is undone at once).
bool threadHasApartment() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result)) CoUninitialize();
    return result == S_FALSE;
}

TEST(SystemLibrary, ComIsInitialisedOncePerThreadAndGivenBackAtItsEnd) {
    std::thread([] {
        EXPECT_FALSE(threadHasApartment());
        EXPECT_TRUE(comReadyOnThisThread());
        EXPECT_TRUE(comReadyOnThisThread());
        EXPECT_TRUE(threadHasApartment());
        comThreadEnd();
        EXPECT_FALSE(threadHasApartment()) << "a second call must not count twice";
    }).join();

    std::thread([] {
        // A thread that made a multithreaded apartment of its own keeps it.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_TRUE(comReadyOnThisThread());
        comThreadEnd();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "still there";
        CoUninitialize();
        CoUninitialize();
    }).join();
}

}  // namespace
