#include "platform/sound.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

void platformPlaySound(const char* path) {
    // No SND_NODEFAULT: a file that cannot be played still makes a sound.
    PlaySoundA(path, nullptr, SND_FILENAME | SND_ASYNC);
}

void platformBeep() { MessageBeep(0); }
