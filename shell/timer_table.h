#pragma once

#include <map>

#include "game/timer.h"

namespace mj {

// A window system's periodic timers, as the game needs them: the first tick one interval
// after the start, overdue ticks merged into one, and ticks going on while the window is
// hidden or under a box.
class SystemTimers {
public:
    // Starts a timer whose ticks come back with `id`, which the table gives: never 0 and
    // never given twice in a run, so a tick still on its way for a timer stopped meanwhile
    // finds no timer. False when the system has no timer left to give.
    virtual bool StartTimer(int id, int milliseconds) = 0;
    virtual void StopTimer(int id) = 0;

protected:
    ~SystemTimers() = default;
};

// How many system timers the game may hold at once: no limit in the game; the test builds
// that show the timer error link one that runs out.
int SystemTimerLimit();
constexpr int NoTimerLimit = -1;

// Which of the scene's timers each running system timer serves. The system hands its ticks
// in by the id the table gave; a tick of a timer given back meanwhile finds none, the id
// being never given again.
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
    // The id of the system timer that serves `timer`, or 0.
    int IdOf(const TTimer& timer) const;

private:
    SystemTimers& system_;
    int limit_;
    std::map<int, TTimer*> byId_;
    int lastId_ = 0;
};

} // namespace mj
