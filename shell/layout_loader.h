#pragma once

#include <string_view>

#include "game/layout.h"

namespace mj {

// Reads a window layout from its JSON text. Throws ELayoutError naming what is wrong, so a
// broken layout stops the program with a message instead of a half-built window.
Layout ParseLayout(std::string_view json);

// The layout built into the program, as its JSON text: nothing is read from disk at run time.
std::string_view StoredLayoutJson();

// ParseLayout of the built-in layout.
Layout LoadStoredLayout();

} // namespace mj
