// The baseline of the idle and start-up measurements: a minimal Win32
// program with one window (hidden, or shown with "/show") and a message
// loop, doing nothing until it is ended.
#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "IdleWindow";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "IdleWindow", "Idle", WS_OVERLAPPEDWINDOW, 100, 100, 320, 200,
                                  nullptr, nullptr, instance, nullptr);
    if (std::strstr(commandLine, "/show")) ShowWindow(window, SW_SHOW);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
