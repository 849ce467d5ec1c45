/*
 * Runs one page interval per acquired timer; the map entry's address goes to the page and returns
 * with the tick.
 */
#include "shell/web/timers.h"

namespace mj::web {

WebTimerPort::~WebTimerPort() {
    for (const auto& [timer, running] : running_) {
        StopPageTimer(running.id);
    }
}

bool WebTimerPort::Acquire(TTimer& timer) {
    auto [it, added] = running_.emplace(&timer, Running{this, &timer, 0});
    if (!added) {
        return true;
    }
    it->second.id = StartPageTimer(timer.Interval(), OnTick, &it->second);
    if (it->second.id == 0) {
        // Left in, the entry would make the next Acquire return true with no interval running.
        running_.erase(it);
        return false;
    }
    return true;
}

void WebTimerPort::Release(TTimer& timer) {
    const auto it = running_.find(&timer);
    if (it == running_.end()) {
        return;
    }
    // A cleared interval runs no tick any more, not even one already due.
    StopPageTimer(it->second.id);
    running_.erase(it);
}

void WebTimerPort::OnTick(void* data) {
    const auto* running = static_cast<const Running*>(data);
    // The tick may release its own timer, erasing this entry: read nothing from it afterwards.
    running->port->Deliver(*running->timer);
}

} // namespace mj::web
