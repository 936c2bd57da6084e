#include "platform/random.h"

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

bool platformRandomBytes(void* buffer, size_t count) {
    // A verify-only context needs no key container, which a fresh user
    // profile does not have; random bytes need no keys.
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        return false;
    }
    bool ok = count <= 0xFFFFFFFFu &&
              CryptGenRandom(provider, static_cast<DWORD>(count), static_cast<BYTE*>(buffer));
    CryptReleaseContext(provider, 0);
    return ok;
}
