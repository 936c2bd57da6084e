#pragma once
// WM_PAINT of app.mainWindow in views 3 ("Large"), 4 ("Preview") and 5 ("Clock"):
// the picture is built in an off-screen bitmap and copied below the toolbar
// in one step, so the one-second repaint does not flicker.
#include <windows.h>

// The paint handler; only called in views 3, 4 and 5.
void paintView(HWND window);

// Draws text at (x, y); when it has more characters than width / charWidth,
// only that many followed by "...".
void drawFittedText(HDC device, int x, int y, int charWidth, const char* text, int width);
