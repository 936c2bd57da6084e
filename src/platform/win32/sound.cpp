#include "platform/sound.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include "platform/win32/system_library.h"

void platformPlaySound(const char* path) {
    static const auto play =
        systemFunction<decltype(PlaySoundA)>(SystemLibrary::Winmm, "PlaySoundA");
    // No SND_NODEFAULT: a file that cannot be played still makes a sound;
    // without the sound library at all, the beep does.
    if (play)
        play(path, nullptr, SND_FILENAME | SND_ASYNC);
    else
        MessageBeep(0);
}

void platformBeep() { MessageBeep(0); }
