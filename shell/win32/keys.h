#pragma once

#include <windows.h>

#include <optional>

#include "game/form.h"

namespace mj::win32 {

struct KeyDown {
    Word Key;
    TShiftState Shift;
};

// What a key-down message hands the rules: its virtual-key code as it is, auto-repeats
// included, with Shift and Ctrl as held now and Alt as the message says. Nothing for Tab
// alone or with Shift, which belongs to focus navigation, nor for messages that are no
// key-down.
std::optional<KeyDown> KeyDownFor(UINT message, WPARAM wParam, LPARAM lParam);

} // namespace mj::win32
