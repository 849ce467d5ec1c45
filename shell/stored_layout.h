#pragma once

#include "game/layout.h"

namespace mj {

// The layout built into the program, as its values: checked when the program was built
// (mj_store), so the start reads no text and nothing from disk.
Layout LoadStoredLayout();

} // namespace mj
