/*
 * Changes the desktop wallpaper in two independent halves: one applies a bitmap to the running
 * session, the other records its path in the user's registry settings.
 */
#include "platform/desktop.h"

#include <windows.h>

#include <cstring>

bool platformSetWallpaper(const char* bitmapPath) {
    // The final 0 neither saves the choice to the user profile nor broadcasts a settings change.
    return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(bitmapPath), 0) != 0;
}

bool platformStoreWallpaper(const char* bitmapPath) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // REG_SZ data includes its terminator, so every reader gets a whole string.
    DWORD bytes = static_cast<DWORD>(std::strlen(bitmapPath) + 1);
    bool ok = RegSetValueExA(key, "Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(bitmapPath),
                             bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}
