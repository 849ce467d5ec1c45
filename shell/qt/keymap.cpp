/*
 * Translates Qt key events into the virtual-key codes and shift states the rules work with.
 * VirtualKey tries the sources from the most specific to the most general: keypad, letters and
 * digits, function keys, then the table of named keys, and falls back to UnknownKey.
 * IsFocusNavigation combines that code with the held modifiers to tell which keys stay with focus
 * handling.
 */
#include "shell/qt/keymap.h"

#include <QHash>

#include "shell/key_filter.h"

namespace mj::qt {
namespace {

// Windows' codes for the punctuation keys of a US keyboard, each shared by the key's
// plain and shifted symbol.
constexpr Word OemSemicolon = 0xBA;
constexpr Word OemPlus = 0xBB;
constexpr Word OemComma = 0xBC;
constexpr Word OemMinus = 0xBD;
constexpr Word OemPeriod = 0xBE;
constexpr Word OemSlash = 0xBF;
constexpr Word OemTilde = 0xC0;
constexpr Word OemOpenBracket = 0xDB;
constexpr Word OemBackslash = 0xDC;
constexpr Word OemCloseBracket = 0xDD;
constexpr Word OemQuote = 0xDE;
constexpr Word Oem102 = 0xE2;

// Built on the first call and shared by later ones. Several Qt keys may map to one code, as Return
// and Enter both give 13, so the table cannot be read backwards to a single key.
const QHash<int, Word>& NamedKeys() {
    static const QHash<int, Word> keys = {
        {Qt::Key_Backspace, 8},
        {Qt::Key_Tab, 9},
        {Qt::Key_Backtab, 9},
        {Qt::Key_Clear, 12},
        {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},
        {Qt::Key_AltGr, 18},
        {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, 27},
        {Qt::Key_Space, vk::Space},
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},
        {Qt::Key_Home, 36},
        {Qt::Key_Left, vk::Left},
        {Qt::Key_Up, vk::Up},
        {Qt::Key_Right, vk::Right},
        {Qt::Key_Down, vk::Down},
        {Qt::Key_Select, 41},
        {Qt::Key_Printer, 42},
        {Qt::Key_Execute, 43},
        {Qt::Key_Print, 44},
        {Qt::Key_SysReq, 44},
        {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},
        {Qt::Key_Help, 47},
        {Qt::Key_Meta, 91},
        {Qt::Key_Super_L, 91},
        {Qt::Key_Super_R, 92},
        {Qt::Key_Menu, 93},
        {Qt::Key_Sleep, 95},
        {Qt::Key_NumLock, 144},
        {Qt::Key_ScrollLock, 145},
        // The number row's shifted symbols, as on a US keyboard.
        {Qt::Key_ParenRight, '0'},
        {Qt::Key_Exclam, '1'},
        {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'},
        {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Ampersand, '7'},
        {Qt::Key_Asterisk, '8'},
        {Qt::Key_ParenLeft, '9'},
        {Qt::Key_Semicolon, OemSemicolon},
        {Qt::Key_Colon, OemSemicolon},
        {Qt::Key_Equal, OemPlus},
        {Qt::Key_Plus, OemPlus},
        {Qt::Key_Comma, OemComma},
        {Qt::Key_Less, OemComma},
        {Qt::Key_Minus, OemMinus},
        {Qt::Key_Underscore, OemMinus},
        {Qt::Key_Period, OemPeriod},
        {Qt::Key_Greater, OemPeriod},
        {Qt::Key_Slash, OemSlash},
        {Qt::Key_Question, OemSlash},
        {Qt::Key_QuoteLeft, OemTilde},
        {Qt::Key_AsciiTilde, OemTilde},
        {Qt::Key_BracketLeft, OemOpenBracket},
        {Qt::Key_BraceLeft, OemOpenBracket},
        {Qt::Key_Backslash, OemBackslash},
        {Qt::Key_Bar, OemBackslash},
        {Qt::Key_BracketRight, OemCloseBracket},
        {Qt::Key_BraceRight, OemCloseBracket},
        {Qt::Key_Apostrophe, OemQuote},
        {Qt::Key_QuoteDbl, OemQuote},
        {Qt::Key_division, Oem102},
        {Qt::Key_brokenbar, Oem102},
    };
    return keys;
}

// The keypad with NumLock on; without it its keys arrive as arrows, Home and so on.
Word KeypadKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Qt's digit keys are consecutive, so keypad 7 gives 0x60 + 7 = 0x67.
        return static_cast<Word>(0x60 + (key - Qt::Key_0));
    }
    switch (key) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    default:
        // Zero tells VirtualKey that the keypad has no code of its own for this key. Keypad Enter
        // takes this path and gets 13 from the named keys.
        return 0;
    }
}

} // namespace

Word VirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad has to come first, because Qt reports its digits with the same key values as the
    // number row: Key_7 gives 0x67 with KeypadModifier and 0x37 without it.
    if (modifiers & Qt::KeypadModifier) {
        if (const Word code = KeypadKey(key)) {
            return code;
        }
    }
    // Qt numbers these keys by their ASCII characters, which are also their virtual-key codes, so
    // Key_A passes through as 65. Letters are upper case here whether or not Shift is held.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<Word>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // F1 is 112 and the rest follow in order, so F5 gives 112 + 4 = 116.
        return static_cast<Word>(112 + (key - Qt::Key_F1));
    }
    const auto& named = NamedKeys();
    const auto it = named.constFind(key);
    // The end check matters: a key missing from the table must give UnknownKey, not a default
    // value of 0.
    return it != named.constEnd() ? it.value() : UnknownKey;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers m) {
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier),
            m.testFlag(Qt::AltModifier)};
}

TShiftState ShiftStateOf(const QKeyEvent& e) {
    // Qt leaves a modifier key's own bit out of its press; the key is held all the same.
    TShiftState s = ShiftStateOf(e.modifiers());
    // Pressing Ctrl alone therefore gives Ctrl = true even though modifiers() lacks it. The test
    // looks at the key and not at the event type, so a release of Ctrl reports it as held too.
    s.Shift = s.Shift || e.key() == Qt::Key_Shift;
    s.Ctrl = s.Ctrl || e.key() == Qt::Key_Control;
    s.Alt = s.Alt || e.key() == Qt::Key_Alt;
    return s;
}

bool IsFocusNavigation(const QKeyEvent& e) {
    // Passes the plain modifiers, without the correction for a modifier key's own press; for Tab
    // the two give the same state.
    return !ReachesTheRules(VirtualKey(e), ShiftStateOf(e.modifiers()));
}

} // namespace mj::qt
