#include "platform/media.h"

#include <windows.h>
// After windows.h, which it needs.
#include <vfw.h>

#include <atomic>

#include "platform/win32/system_library.h"

namespace {
std::atomic<HWND> mediaParent{nullptr};

HWND asWindow(MediaHandle media) { return reinterpret_cast<HWND>(media); }
}  // namespace

void platformSetMediaParent(void* window) { mediaParent = static_cast<HWND>(window); }

MediaHandle platformOpenMedia(const char* path) {
    // A hidden child without menu, play bar or error boxes: the sound plays
    // whether or not the main window is shown.
    static const auto create =
        systemFunction<decltype(MCIWndCreateA)>(SystemLibrary::Msvfw32, "MCIWndCreateA");
    if (!create) return kNoMedia;
    HWND window = create(
        mediaParent.load(), GetModuleHandleA(nullptr),
        WS_CHILD | MCIWNDF_NOOPEN | MCIWNDF_NOERRORDLG | MCIWNDF_NOMENU | MCIWNDF_NOPLAYBAR, path);
    return reinterpret_cast<MediaHandle>(window);
}

uint32_t platformMediaEnd(MediaHandle media) {
    return static_cast<uint32_t>(SendMessageA(asWindow(media), MCIWNDM_GETEND, 0, 0));
}

void platformMediaPlay(MediaHandle media) { SendMessageA(asWindow(media), MCI_PLAY, 0, 0); }

// The window may belong to a notification dialog's thread, which can be
// waiting for the database flag that the caller holds: never wait on it for
// long, and close it by a posted message.
uint32_t platformMediaPosition(MediaHandle media) {
    DWORD_PTR position = 0;
    if (!SendMessageTimeoutA(asWindow(media), MCIWNDM_GETPOSITIONA, 0, 0, SMTO_ABORTIFHUNG, 1000,
                             &position)) {
        return 0;
    }
    return static_cast<uint32_t>(position);
}

void platformCloseMedia(MediaHandle media) { PostMessageA(asWindow(media), WM_CLOSE, 0, 0); }
