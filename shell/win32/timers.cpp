/*
 * Ties each timer to a lasting id, by which Acquire starts it, Release stops it and OnTimerMessage
 * finds it while it runs.
 */
#include "shell/win32/timers.h"

namespace mj::win32 {

Win32TimerPort::~Win32TimerPort() {
    for (const auto& [id, timer] : running_) {
        KillTimer(window_, id);
    }
}

UINT_PTR Win32TimerPort::IdOf(const TTimer& timer) {
    const auto it = ids_.find(&timer);
    if (it != ids_.end()) {
        return it->second;
    }
    // Entries are never erased, so this id is unused: 1 for the first timer, then 2.
    const UINT_PTR id = ids_.size() + 1;
    ids_.emplace(&timer, id);
    return id;
}

bool Win32TimerPort::Acquire(TTimer& timer) {
    const UINT_PTR id = IdOf(timer);
    if (StartSystemTimer(window_, id, static_cast<UINT>(timer.Interval())) == 0) {
        return false;
    }
    // Recorded only once the system has granted the timer, so a refusal adds no entry.
    running_[id] = &timer;
    return true;
}

void Win32TimerPort::Release(TTimer& timer) {
    const auto it = ids_.find(&timer);
    // Erasing nothing means it was not running, so a repeated Release does nothing.
    if (it == ids_.end() || running_.erase(it->second) == 0) {
        return;
    }
    // Also takes a tick already queued for it out of the message queue.
    KillTimer(window_, it->second);
}

void Win32TimerPort::OnTimerMessage(UINT_PTR id) {
    const auto it = running_.find(id);
    if (it != running_.end()) {
        Deliver(*it->second);
    }
}

} // namespace mj::win32
