// monsterjagd for Windows: the game started as every window system starts it, on the
// Windows API, its window shown as the starting program asks.

#include <windows.h>

#include "shell/win32/app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
    mj::win32::WindowsStartup start(instance, showCommand);
    return mj::RunGame(start);
}
