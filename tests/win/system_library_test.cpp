// The DLLs loaded at first use, and COM kept once per thread.
#include "platform/win32/system_library.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <thread>

namespace {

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
    char system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryA(system, sizeof system), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const FARPROC function = systemProcedure(c.library, c.function);
        ASSERT_NE(function, nullptr);
        HMODULE module = GetModuleHandleA(c.file);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(function, GetProcAddress(module, c.function));
        char path[MAX_PATH] = {};
        GetModuleFileNameA(module, path, sizeof path);
        EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path,
                                 static_cast<int>(strlen(system)), system, -1),
                  CSTR_EQUAL)
            << path;
        EXPECT_EQ(systemProcedure(c.library, "NoSuchFunction"), nullptr);
    }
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
