#pragma once

#include <map>

#include "game/timer.h"

namespace mj {

// A window system's periodic timers, as the game needs them: the first tick one interval
// after the start, overdue ticks merged into one, and ticks going on while the window is
// hidden or under a box.
class SystemTimers {
public:
    // A running timer's id, never 0; 0 when the system has no timer left to give.
    virtual int StartTimer(int milliseconds) = 0;
    virtual void StopTimer(int id) = 0;

protected:
    ~SystemTimers() = default;
};

// How many system timers the game may hold at once: no limit in the game; the test builds
// that show the timer error link one that runs out.
int SystemTimerLimit();
constexpr int NoTimerLimit = -1;

// Which of the scene's timers each running system timer serves. The system hands its ticks
// in by id; a tick of a timer given back meanwhile finds none.
class TimerTable final : public TimerPort {
public:
    explicit TimerTable(SystemTimers& system, int limit = SystemTimerLimit())
        : system_(system),
          limit_(limit) {}
    ~TimerTable() = default;
    TimerTable(const TimerTable&) = delete;
    TimerTable& operator=(const TimerTable&) = delete;

    bool Acquire(TTimer& timer) override;
    void Release(TTimer& timer) override;

    // The scene's timer that the system's timer `id` serves, or nullptr.
    TTimer* Find(int id) const;

private:
    SystemTimers& system_;
    int limit_;
    std::map<int, TTimer*> byId_;
};

} // namespace mj
