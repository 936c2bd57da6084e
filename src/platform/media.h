#pragma once
// The media playback window. Windows: MCIWndCreate and its window messages.
// The window is a child of the window set with platformSetMediaParent (the
// main window), without menu, play bar or error boxes.
#include <cstdint>

using MediaHandle = uintptr_t;
constexpr MediaHandle kNoMedia = 0;

// The window layer names the parent once it exists.
void platformSetMediaParent(void* window);
// Creates the window on the calling thread and loads path; kNoMedia on failure.
MediaHandle platformOpenMedia(const char* path);
uint32_t platformMediaEnd(MediaHandle media);
void platformMediaPlay(MediaHandle media);
uint32_t platformMediaPosition(MediaHandle media);
// Closes the window (a posted WM_CLOSE, so the caller never waits on the
// thread that owns it), which stops the playback.
void platformCloseMedia(MediaHandle media);
