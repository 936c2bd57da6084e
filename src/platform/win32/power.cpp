/*
 * Shutting down this computer or a remote one, and the process's place in the shutdown order.
 * ExitWindowsEx needs the shutdown privilege for anything beyond logging off, so enable it first.
 */
#include "platform/power.h"

#include <windows.h>

#include <cstring>

void platformEnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    // A null system name looks the privilege up on this computer; its LUID can differ between
    // boots, so it is never a constant.
    if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    CloseHandle(token);
}

// Higher levels are closed first and the default is 0x280, so 0x100 comes after ordinary programs.
void platformCloseMeLast() { SetProcessShutdownParameters(0x100, 0); }

void platformExitWindows(uint32_t flags) { ExitWindowsEx(flags, 0); }

bool platformRemoteShutdown(const char* computer, const char* message, uint32_t seconds,
                            bool forceClose, bool restart) {
    // The function takes writable strings; it does not change them, but give
    // it copies all the same.
    char name[300];
    char text[300];
    std::strncpy(name, computer ? computer : "", sizeof name - 1);
    // strncpy adds no terminator when it cuts, so texts over 299 characters need this one.
    name[sizeof name - 1] = 0;
    std::strncpy(text, message ? message : "", sizeof text - 1);
    text[sizeof text - 1] = 0;
    return InitiateSystemShutdownA(name, text, seconds, forceClose, restart) != 0;
}
