#include <emscripten/eventloop.h>

#include "shell/web/timers.h"

namespace mj::web {

// setInterval: a browser gives a page as many as it asks for.
long StartPageTimer(int interval, void (*tick)(void*), void* data) {
    return emscripten_set_interval(tick, interval, data);
}

void StopPageTimer(long id) { emscripten_clear_interval(id); }

} // namespace mj::web
