#pragma once
// Ending the session and shutting computers down. Windows: the process token's
// "SeShutdownPrivilege", SetProcessShutdownParameters, ExitWindowsEx and
// InitiateSystemShutdownA. Tests always link the recording fake.
#include <cstdint>

// Enables "SeShutdownPrivilege" in the process token; failures are ignored.
void platformEnableShutdownPrivilege();
// Asks to be among the last applications the system closes (level 0x100).
void platformCloseMeLast();
// ExitWindowsEx(flags, reason 0); the result is not looked at.
void platformExitWindows(uint32_t flags);
// Asks computer to shut down (or restart) after a countdown showing message.
bool platformRemoteShutdown(const char* computer, const char* message, uint32_t seconds,
                            bool forceClose, bool restart);
