// monsterjagd for Windows: start the application, create the main window from the stored
// layout, show it as the starting program asks and run until it closes.

#include <windows.h>

#include "shell/win32/app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
    return mj::win32::RunGame(instance, showCommand);
}
