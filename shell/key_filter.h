#pragma once

#include "shell/virtual_keys.h"

namespace mj {

// Whether a key-down goes on to the rules. Tab alone or with Shift moves the focus between
// a window's controls on every desktop, so those two never reach the rules; with Ctrl or
// Alt held, Tab is a key like any other.
constexpr bool ReachesTheRules(Word virtualKey, TShiftState held) {
    return virtualKey != vk::Tab || held.Ctrl || held.Alt;
}

} // namespace mj
