/*
 * Runs scene timers on Qt timers, with two hashes that mirror each other: one finds the timer a
 * tick's id belongs to, the other finds the id to kill on release, so Acquire and Release must
 * change both.
 */
#include "shell/qt/timers.h"

#include <QTimerEvent>

namespace mj::qt {

QtTimerPort::~QtTimerPort() {
    // Kills what is still held by id alone; the TTimer pointers are not followed here.
    for (auto it = byId_.cbegin(); it != byId_.cend(); ++it) {
        killTimer(it.key());
    }
}

int QtTimerPort::StartSystemTimer(int interval) { return startTimer(interval, Qt::PreciseTimer); }

bool QtTimerPort::Acquire(TTimer& timer) {
    const int id = StartSystemTimer(timer.Interval());
    if (id == 0) {
        return false;
    }
    byId_.insert(id, &timer);
    idOf_.insert(&timer, id);
    return true;
}

void QtTimerPort::Release(TTimer& timer) {
    const auto it = idOf_.find(&timer);
    if (it == idOf_.end()) {
        return;
    }
    killTimer(it.value());
    byId_.remove(it.value());
    idOf_.erase(it);
}

void QtTimerPort::timerEvent(QTimerEvent* event) {
    // A tick already queued for a timer that was stopped meanwhile finds no entry here.
    if (TTimer* timer = byId_.value(event->timerId(), nullptr)) {
        Deliver(*timer);
    }
}

} // namespace mj::qt
