#pragma once
// Opens a folder in a shell window (the default verb, a normal window). A
// pointer, so the Windows tests can watch the calls instead of opening windows.
extern void (*openFolderWindow)(const char* path);
