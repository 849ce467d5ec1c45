#pragma once

#include <windows.h>

#include <functional>
#include <map>

#include "game/timer.h"

namespace mj::win32 {

// The system's SetTimer as the shell calls it: 0 when the system has no timer to give.
// The game links the real one; a test build links one that runs out.
UINT_PTR StartSystemTimer(HWND window, UINT_PTR id, UINT interval);

// Gives the scene's timers system timers of the main window. Windows merges overdue ticks
// of one timer into one and keeps delivering them under a modal box and while the window
// is minimised, which is what the game's timers need.
class Win32TimerPort final : public TimerPort {
public:
    explicit Win32TimerPort(HWND window) : window_(window) {}
    ~Win32TimerPort();
    Win32TimerPort(const Win32TimerPort&) = delete;
    Win32TimerPort& operator=(const Win32TimerPort&) = delete;

    bool Acquire(TTimer& timer) override;
    void Release(TTimer& timer) override;

    // A WM_TIMER of the main window. A tick of a timer stopped meanwhile finds nothing.
    void OnTimerMessage(UINT_PTR id);

    // How a tick reaches its timer; the window wraps it so an error becomes the error box.
    std::function<void(TTimer&)> Deliver = [](TTimer& t) { t.Tick(); };

private:
    UINT_PTR IdOf(const TTimer& timer);

    HWND window_;
    std::map<const TTimer*, UINT_PTR> ids_; // one id per timer for the whole run
    std::map<UINT_PTR, TTimer*> running_;
};

} // namespace mj::win32
