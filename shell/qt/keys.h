#pragma once

#include <QKeyEvent>
#include <span>

#include "game/form.h"

namespace mj::qt {

// The virtual-key code of a key: what the rules receive. Shifted symbols give the code
// of the key that carries them, so '%' (Shift+5) is the 5 key and never the left arrow,
// whose code happens to equal the character's.
Word VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
inline Word VirtualKey(const QKeyEvent& e) { return VirtualKey(e.key(), e.modifiers()); }

// What is held with the key. Qt leaves a modifier key's own bit out of its press; the key
// is held all the same.
TShiftState ShiftStateOf(const QKeyEvent& e);

// The keys with a name of their own (letters, digits, F keys and the keypad go by rule).
struct NamedKey {
    int QtKey;
    Word Code;
};
std::span<const NamedKey> NamedKeys();

} // namespace mj::qt
