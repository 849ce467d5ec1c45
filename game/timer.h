#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "game/element.h"

namespace mj {

class TTimer;

// What the system gives a timer: a source of ticks. Asking can fail when the system has
// none left; the port then returns false and delivers nothing for that timer.
class TimerPort {
public:
    virtual bool Acquire(TTimer& timer) = 0;
    virtual void Release(TTimer& timer) = 0;

protected:
    ~TimerPort() = default;
};

// Raised inside the handler that enabled a timer the system could not serve. It ends that
// handler at once; the shell shows its text in the error box and the game goes on.
class EOutOfResources : public std::runtime_error {
public:
    EOutOfResources() : std::runtime_error(Text) {}
    static constexpr const char* Text = "Nicht genügend Timer verfügbar";
};

class TTimer : public TObject {
public:
    TTimer(std::string name, int interval, TimerPort& port)
        : name_(std::move(name)),
          interval_(interval),
          port_(port) {}
    ~TTimer() { Stop(); }
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    const std::string& Name() const { return name_; }
    int Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }
    // Enabled but without a system timer: it never ticks until disabled and enabled again.
    bool Stuck() const { return enabled_ && !held_; }
    bool Running() const { return enabled_ && held_; }

    std::function<void()> OnTimer;

    // Setting the value it already has does nothing, so enabling a running timer never
    // restarts its period.
    void SetEnabled(bool value) {
        if (value == enabled_) {
            return;
        }
        if (!value) {
            Stop();
            return;
        }
        enabled_ = true;
        held_ = port_.Acquire(*this);
        if (!held_) {
            throw EOutOfResources();
        }
    }

    // Called by whoever owns the system timer; a tick that is not due any more is dropped.
    void Tick() {
        if (Running() && OnTimer) {
            OnTimer();
        }
    }

private:
    void Stop() {
        enabled_ = false;
        if (held_) {
            held_ = false;
            port_.Release(*this);
        }
    }

    std::string name_;
    int interval_;
    TimerPort& port_;
    bool enabled_ = false;
    bool held_ = false;
};

} // namespace mj
