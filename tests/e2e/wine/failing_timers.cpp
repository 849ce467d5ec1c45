// The game's timers for the timer-error test: the system gives the one timer the game
// starts with (the patrol's) and then has none left, so the first shot's timer fails as a
// system out of timers would make it fail.
#include "shell/win32/timers.h"

namespace mj::win32 {

UINT_PTR StartSystemTimer(HWND window, UINT_PTR id, UINT interval) {
    static int given = 0;
    if (given >= 1) {
        return 0;
    }
    ++given;
    return SetTimer(window, id, interval, nullptr);
}

} // namespace mj::win32
