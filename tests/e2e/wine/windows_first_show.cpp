// The game's first ShowWindow as Windows itself treats it: when the starting program set a
// show command in STARTUPINFO, the process's first ShowWindow takes that command instead of
// the one it was given. Wine's does not, so the test build that starts as on Windows does it
// here.
#include "shell/win32/app.h"

namespace mj::win32 {

BOOL ShowAtStart(HWND window, int command) {
    STARTUPINFOW start{};
    start.cb = sizeof start;
    GetStartupInfoW(&start);
    const bool given = (start.dwFlags & STARTF_USESHOWWINDOW) != 0;
    return ShowWindow(window, given ? start.wShowWindow : command);
}

} // namespace mj::win32
