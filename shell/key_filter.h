#pragma once

#include "game/form.h"

namespace mj {

// The virtual-key code of the Tab key, whatever Shift says.
inline constexpr Word TabKey = 9;

// Whether a key-down goes on to the rules. Tab alone or with Shift moves the focus between
// a window's controls on every desktop, so those two never reach the rules; with Ctrl or
// Alt held, Tab is a key like any other.
constexpr bool ReachesTheRules(Word virtualKey, TShiftState held) {
    return virtualKey != TabKey || held.Ctrl || held.Alt;
}

} // namespace mj
