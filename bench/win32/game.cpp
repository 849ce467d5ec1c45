// The Windows game as shipped, started exactly as its wWinMain starts it, with the probe
// watching its thread's messages from outside. The game's own code knows nothing of it.

#include <windows.h>

#include "bench/win32/probe.h"
#include "shell/win32/app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
    mjbench::win32::Start();
    mj::win32::WindowsStartup start(instance, showCommand);
    return mj::RunGame(start);
}
