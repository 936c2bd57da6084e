#pragma once
// Cryptographic random bytes. Windows: CryptGenRandom on a verify-only context.
#include <cstddef>

// False when the system source is unavailable; buffer is then unchanged.
bool platformRandomBytes(void* buffer, size_t count);
