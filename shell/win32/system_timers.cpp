/*
 * Starts a window timer whose ticks arrive as WM_TIMER, without a callback.
 */
#include "shell/win32/timers.h"

namespace mj::win32 {

UINT_PTR StartSystemTimer(HWND window, UINT_PTR id, UINT interval) {
    return SetTimer(window, id, interval, nullptr);
}

} // namespace mj::win32
