#pragma once

#include <functional>
#include <QHash>
#include <QObject>

#include "game/timer.h"

namespace mj::qt {

// Gives the scene's timers precise Qt timers of the GUI thread. Qt merges overdue ticks
// of one timer into one and keeps them coming while the window is hidden or under a modal
// box, which is what the game's timers need.
class QtTimerPort : public QObject, public TimerPort {
    Q_OBJECT
public:
    explicit QtTimerPort(QObject* parent = nullptr) : QObject(parent) {}
    ~QtTimerPort() override;

    bool Acquire(TTimer& timer) override;
    void Release(TTimer& timer) override;

    // How a tick reaches its timer; the window wraps it so an error becomes the error box.
    std::function<void(TTimer&)> Deliver = [](TTimer& t) { t.Tick(); };

protected:
    // Returns Qt's timer id, 0 when the system has none to give.
    virtual int StartSystemTimer(int interval);
    void timerEvent(QTimerEvent* event) override;

private:
    QHash<int, TTimer*> byId_;
    QHash<const TTimer*, int> idOf_;
};

} // namespace mj::qt
