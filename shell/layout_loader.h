#pragma once

#include <string_view>

#include "game/layout.h"

namespace mj {

// Reads a window layout from its JSON text (at build time, for the one the programs carry). Throws ELayoutError naming what is wrong, so a
// broken layout stops the program with a message instead of a half-built window.
Layout ParseLayout(std::string_view json);

} // namespace mj
