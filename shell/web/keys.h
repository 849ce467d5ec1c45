#pragma once

#include <string_view>

#include "game/form.h"

namespace mj::web {

// What a key without a Windows code of its own gives, as on the Qt shell.
constexpr Word UnknownKey = 0xFF;

// The Windows virtual-key code of the physical key a KeyboardEvent.code names, as a US
// keyboard has it: the page sees where the key sits, as a Windows program sees its code.
Word VirtualKeyOfCode(std::string_view code);

} // namespace mj::web
