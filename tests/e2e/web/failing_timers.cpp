// The game's timers for the timer-error test: the page gives the one timer the game starts
// with (the patrol's, a plain interval of the page: what this build tests is the error, not
// where the ticks come from) and then has none left, so the first shot's timer fails as a
// system out of timers would make it fail.
#include <emscripten/eventloop.h>

#include "shell/web/timers.h"

namespace mj::web {

long StartPageTimer(int interval, void (*tick)(void*), void* data) {
    static int given = 0;
    if (given >= 1) {
        return 0;
    }
    ++given;
    return emscripten_set_interval(tick, interval, data);
}

void StopPageTimer(long id) { emscripten_clear_interval(id); }

} // namespace mj::web
