#pragma once

#include <string_view>

#include "game/layout.h"

namespace mj {

// Reads a window layout from its JSON text: mj_store, at build time, for the layout the
// programs carry. Throws ELayoutError naming what is wrong, so a broken layout stops the build
// with a message instead of making a half-built window.
Layout ParseLayout(std::string_view json);

} // namespace mj
