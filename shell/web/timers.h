#pragma once

#include <functional>
#include <map>

#include "game/timer.h"

namespace mj::web {

// The page's interval timer as the shell calls it: 0 when the page gives none. The game
// links the browser's; a test build can link one that runs out.
long StartPageTimer(int interval, void (*tick)(void*), void* data);
void StopPageTimer(long id);

// Gives the scene's timers the page's interval timers. The page's timers (a worker's, so that
// a hidden tab keeps their periods) tick first one period after they start and, when the
// page was busy past several periods, once for all of them: the semantics the game's timers
// have on the desktops.
class WebTimerPort final : public TimerPort {
public:
    WebTimerPort() = default;
    ~WebTimerPort();
    WebTimerPort(const WebTimerPort&) = delete;
    WebTimerPort& operator=(const WebTimerPort&) = delete;

    bool Acquire(TTimer& timer) override;
    void Release(TTimer& timer) override;

    // How a tick reaches its timer; the window wraps it so an error becomes the error box.
    std::function<void(TTimer&)> Deliver = [](TTimer& t) { t.Tick(); };

private:
    struct Running {
        WebTimerPort* port;
        TTimer* timer;
        long id;
    };
    static void OnTick(void* data);

    // Each entry stays where it is while its interval runs: the page's callback holds it.
    std::map<const TTimer*, Running> running_;
};

} // namespace mj::web
