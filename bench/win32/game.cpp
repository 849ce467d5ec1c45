// The Windows game as shipped, started exactly as its wWinMain starts it, with the probe
// watching its thread's messages from outside. The game's own code knows nothing of it.

#include <windows.h>

#include "app.h"
#include "probe.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
    mjbench::win32::Start();
    return mj::win32::RunGame(instance, showCommand);
}
