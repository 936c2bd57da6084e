#pragma once
// The program's one random source: the system's cryptographic bytes, with a
// small tick-count generator as the fallback. The fallback's state is the
// settings field wallpaperSeed, saved with the settings, so it goes on across
// runs.
#include <cstddef>
#include <cstdint>

// A number that is never 0: 1..n-1 from the system source (1 comes out about
// twice as often as each other value), 1..n from the fallback. n = 0 counts as 1.
uint32_t randomDraw(uint32_t n);
// Every value 0..count-1 with the same chance (count 0 counts as 1).
uint32_t randomIndex(uint32_t count);

// path (size bytes) holds a folder path on entry; mask is "/*.wav", "/*.*" or
// "/*.bmp" and is appended as it is. Chooses one matching entry at random,
// each with the same chance, and leaves folder + "\" + name in path. The "."
// and ".." entries are never chosen. Returns the number of candidates; 0 (no
// candidate, or the chosen path would not fit) leaves path unchanged.
size_t pickRandomFile(char* path, size_t size, const char* mask);
