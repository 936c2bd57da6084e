#pragma once
// The desktop wallpaper. Windows: SystemParametersInfoA and the current user's
// "Control Panel\Desktop" value "Wallpaper".

// Shows the bitmap as wallpaper now, without updating the user profile.
bool platformSetWallpaper(const char* bitmapPath);
// Stores the bitmap as the user's wallpaper, so it persists across log-ons.
bool platformStoreWallpaper(const char* bitmapPath);
