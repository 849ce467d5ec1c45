#pragma once

#include <string_view>

#include "shell/scene_window.h"

namespace mj::web {

// The virtual-key code of the physical key a KeyboardEvent.code names, as a US keyboard
// has it: the page sees where the key sits, as a Windows program sees its code. A key the
// table does not know is vk::Unknown.
Word VirtualKeyOfCode(std::string_view code);

} // namespace mj::web
