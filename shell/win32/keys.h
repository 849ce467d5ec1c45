#pragma once

#include <windows.h>

#include <optional>

#include "game/form.h"
#include "shell/scene_window.h"

namespace mj::win32 {

struct KeyPress {
    Word Key;
    TShiftState Held;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// What a key-down message says: its virtual-key code as it is, auto-repeats included, with
// Shift and Ctrl as `shift` and `ctrl` say they are held now and Alt as the message says.
// Nothing for a message that is no key-down.
std::optional<KeyPress> KeyPressFor(UINT message, WPARAM wParam, LPARAM lParam, bool shift,
                                    bool ctrl);
// The same, with Shift and Ctrl as the thread's key state has them for the message in hand.
std::optional<KeyPress> KeyPressFor(UINT message, WPARAM wParam, LPARAM lParam);

} // namespace mj::win32
