#include <emscripten.h>

#include <map>

#include "shell/web/timers.h"

// The page's side: shell/web/page_timers.js, as `mjTimers`.
// clang-format off
EM_JS(long, mj_page_start_timer, (int interval), {
    return mjTimers.start(interval, (id) => Module['_mj_page_timer_tick'](id));
});
EM_JS(void, mj_page_stop_timer, (long id), { mjTimers.stop(id); });
// clang-format on

namespace {

struct PageTimer {
    void (*tick)(void*);
    void* data;
};

std::map<long, PageTimer>& Running() {
    static std::map<long, PageTimer> running;
    return running;
}

} // namespace

// The page hands each tick here, between its other events.
extern "C" EMSCRIPTEN_KEEPALIVE void mj_page_timer_tick(long id) {
    const auto it = Running().find(id);
    if (it == Running().end()) {
        return;
    }
    // The tick may stop its own timer.
    const PageTimer timer = it->second;
    timer.tick(timer.data);
}

namespace mj::web {

// A worker's interval: a hidden tab's own would slow to one tick a second.
long StartPageTimer(int interval, void (*tick)(void*), void* data) {
    const long id = mj_page_start_timer(interval);
    if (id != 0) {
        Running()[id] = {tick, data};
    }
    return id;
}

void StopPageTimer(long id) {
    Running().erase(id);
    mj_page_stop_timer(id);
}

} // namespace mj::web
