// The game with one more way in for the browser's tests, never shipped: after
// mj_patrol_raises_once() the patrol's next tick raises, as a tick's handler that fails
// does, so that a test can bring the error box over the box that shows.
#include <emscripten.h>

#include <stdexcept>
#include <utility>

#include "shell/web/page.h"

namespace {

bool raiseNext = false;

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void mj_patrol_raises_once() {
    mj::TTimer& patrol = mj::web::PageWindow()->Scene().Form().Timer2;
    raiseNext = true;
    patrol.OnTimer = [walk = patrol.OnTimer] {
        if (std::exchange(raiseNext, false)) {
            throw std::runtime_error("the patrol lost its way");
        }
        walk();
    };
}

int main() { return mj::web::RunInPage(); }
