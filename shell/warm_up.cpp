#include "warm_up.h"

#include <fontconfig/fontconfig.h>

namespace mj {

// Fontconfig loads its configuration once per process, safely from any thread; whoever
// comes second finds it there.
FontConfigurationWarmUp::FontConfigurationWarmUp() : thread_([] { FcInit(); }) {}

FontConfigurationWarmUp::~FontConfigurationWarmUp() { Finish(); }

void FontConfigurationWarmUp::Finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace mj
