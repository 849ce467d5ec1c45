#pragma once

#include <QKeyEvent>

#include "game/form.h"

namespace mj::qt {

// The virtual-key code of a key: what the rules receive. Shifted symbols give the code
// of the key that carries them, so '%' (Shift+5) is the 5 key and never the left arrow,
// whose code happens to equal the character's.
Word VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
inline Word VirtualKey(const QKeyEvent& e) { return VirtualKey(e.key(), e.modifiers()); }

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);
TShiftState ShiftStateOf(const QKeyEvent& e);

// Tab alone or with Shift belongs to focus navigation and never reaches the rules.
bool IsFocusNavigation(const QKeyEvent& e);

// Code given to keys that have no code of their own; not one the rules look at.
constexpr Word UnknownKey = 0xFF;

} // namespace mj::qt
