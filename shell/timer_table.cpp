/*
 * Gives each started system timer a fresh id and maps it to the scene's timer, so ticks and
 * releases can be matched later.
 */
#include "shell/timer_table.h"

#include <algorithm>

namespace mj {

bool TimerTable::Acquire(TTimer& timer) {
    if (limit_ != NoTimerLimit && static_cast<int>(byId_.size()) >= limit_) {
        return false;
    }
    // The number is used up even when the start fails.
    const int id = ++lastId_;
    if (!system_.StartTimer(id, timer.Interval())) {
        return false;
    }
    byId_[id] = &timer;
    return true;
}

void TimerTable::Release(TTimer& timer) {
    if (const int id = IdOf(timer); id != 0) {
        // Erased before the stop, so a tick arriving during it finds no timer.
        byId_.erase(id);
        system_.StopTimer(id);
    }
}

TTimer* TimerTable::Find(int id) const {
    const auto it = byId_.find(id);
    return it != byId_.end() ? it->second : nullptr;
}

int TimerTable::IdOf(const TTimer& timer) const {
    const auto it = std::find_if(byId_.begin(), byId_.end(),
                                 [&timer](const auto& entry) { return entry.second == &timer; });
    return it != byId_.end() ? it->first : 0;
}

} // namespace mj
