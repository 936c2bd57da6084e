#pragma once
// System DLLs that only some commands need (the file chooser, media, sound,
// COM, sockets, the shell) are loaded at their first use instead of at
// start-up, and only from the system directory, never by a search that could
// find a file of the same name in the program's or the current folder. The
// shell is needed by most runs (the per-user folder, the tray icon), but not
// by a start that hands a command to the running instance or keeps its data
// beside the program, nor before the program's own first steps.
#include <windows.h>

enum class SystemLibrary { Comdlg32, Msvfw32, Ole32, Shell32, Winmm, Ws2_32 };

// The exported function, loading its DLL on the first call for that DLL;
// null when the DLL or the function is missing. Safe on any thread. The DLL
// stays loaded for the rest of the process.
FARPROC systemProcedure(SystemLibrary library, const char* name);

// The DLL of that file name loaded by its full path in the system directory:
// what systemProcedure falls back on where the system refuses the search
// flag LOAD_LIBRARY_SEARCH_SYSTEM32 (Windows Vista and 7 without their 2011
// loader update). Null when the file is missing or the path is too long.
HMODULE loadFromSystemDirectory(const char* file);

// systemProcedure with the function's own type:
//   static const auto play = systemFunction<decltype(PlaySoundA)>(SystemLibrary::Winmm,
//                                                                 "PlaySoundA");
template <typename Function>
Function* systemFunction(SystemLibrary library, const char* name) {
    // Through void*: a FARPROC is a pointer to any function.
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(systemProcedure(library, name)));
}

// COM for the calling thread, initialised on its first call there
// (single-threaded apartment, no OLE1 DDE) and kept until comThreadEnd. True
// when the thread has an apartment, ours or one it made itself.
bool comReadyOnThisThread();
// Gives back the apartment comReadyOnThisThread made on this thread, if any.
// Called by a thread that may have needed COM, as its last step (not from a
// thread-exit callback: COM must not be torn down under the loader lock).
void comThreadEnd();
