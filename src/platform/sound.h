#pragma once
// Sounds. Windows: PlaySoundA, MessageBeep.

// Starts playing a wave file in the background and returns at once. A file
// that cannot be played gives the system's own fallback sound.
void platformPlaySound(const char* path);
// The system default beep.
void platformBeep();
