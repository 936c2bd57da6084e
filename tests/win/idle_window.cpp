// The baseline of the idle measurement: a minimal Win32 program with one
// hidden window and a message loop, doing nothing until it is ended.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "IdleWindow";
    RegisterClassExA(&windowClass);
    CreateWindowExA(0, "IdleWindow", "Idle", WS_OVERLAPPEDWINDOW, 100, 100, 320, 200, nullptr,
                    nullptr, instance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
