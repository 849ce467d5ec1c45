/*
 * Turns Qt's keys into virtual-key codes and tells which modifiers are held, for the main window's
 * key presses and for the filter on a message box's button. Keypad, letters, digits and function
 * keys are computed from their position in Qt's ranges; the remaining keys are looked up in
 * constant tables. The order of the tests in VirtualKey decides which meaning a key gets.
 */
#include "shell/qt/keys.h"

#include "shell/scene_window.h"

namespace mj::qt {
namespace {

// Each Qt key stands here once, since Find stops at the first match and a second entry would be
// ignored. Codes may repeat: Tab and Backtab, which Qt sends for Shift+Tab, share one.
constexpr NamedKey Named[] = {
    {Qt::Key_Backspace, vk::Back},
    {Qt::Key_Tab, vk::Tab},
    {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Clear, vk::Clear},
    {Qt::Key_Return, vk::Return},
    {Qt::Key_Enter, vk::Return},
    {Qt::Key_Shift, vk::Shift},
    {Qt::Key_Control, vk::Control},
    {Qt::Key_Alt, vk::Menu},
    {Qt::Key_AltGr, vk::Menu},
    {Qt::Key_Pause, vk::Pause},
    {Qt::Key_CapsLock, vk::Capital},
    {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, vk::Prior},
    {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},
    {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},
    {Qt::Key_Down, vk::Down},
    {Qt::Key_Select, vk::Select},
    {Qt::Key_Printer, vk::Print},
    {Qt::Key_Execute, vk::Execute},
    {Qt::Key_Print, vk::Snapshot},
    {Qt::Key_SysReq, vk::Snapshot},
    {Qt::Key_Insert, vk::Insert},
    {Qt::Key_Delete, vk::Delete},
    {Qt::Key_Help, vk::Help},
    {Qt::Key_Meta, vk::LWin},
    {Qt::Key_Super_L, vk::LWin},
    {Qt::Key_Super_R, vk::RWin},
    {Qt::Key_Menu, vk::Apps},
    {Qt::Key_Sleep, vk::Sleep},
    {Qt::Key_NumLock, vk::NumLock},
    {Qt::Key_ScrollLock, vk::Scroll},
    // The number row's shifted symbols, as on a US keyboard.
    {Qt::Key_ParenRight, vk::Digit(0)},
    {Qt::Key_Exclam, vk::Digit(1)},
    {Qt::Key_At, vk::Digit(2)},
    {Qt::Key_NumberSign, vk::Digit(3)},
    {Qt::Key_Dollar, vk::Digit(4)},
    {Qt::Key_Percent, vk::Digit(5)},
    {Qt::Key_AsciiCircum, vk::Digit(6)},
    {Qt::Key_Ampersand, vk::Digit(7)},
    {Qt::Key_Asterisk, vk::Digit(8)},
    {Qt::Key_ParenLeft, vk::Digit(9)},
    {Qt::Key_Semicolon, vk::OemSemicolon},
    {Qt::Key_Colon, vk::OemSemicolon},
    {Qt::Key_Equal, vk::OemPlus},
    {Qt::Key_Plus, vk::OemPlus},
    {Qt::Key_Comma, vk::OemComma},
    {Qt::Key_Less, vk::OemComma},
    {Qt::Key_Minus, vk::OemMinus},
    {Qt::Key_Underscore, vk::OemMinus},
    {Qt::Key_Period, vk::OemPeriod},
    {Qt::Key_Greater, vk::OemPeriod},
    {Qt::Key_Slash, vk::OemSlash},
    {Qt::Key_Question, vk::OemSlash},
    {Qt::Key_QuoteLeft, vk::OemTilde},
    {Qt::Key_AsciiTilde, vk::OemTilde},
    {Qt::Key_BracketLeft, vk::OemOpenBracket},
    {Qt::Key_BraceLeft, vk::OemOpenBracket},
    {Qt::Key_Backslash, vk::OemBackslash},
    {Qt::Key_Bar, vk::OemBackslash},
    {Qt::Key_BracketRight, vk::OemCloseBracket},
    {Qt::Key_BraceRight, vk::OemCloseBracket},
    {Qt::Key_Apostrophe, vk::OemQuote},
    {Qt::Key_QuoteDbl, vk::OemQuote},
    {Qt::Key_division, vk::Oem102},
    {Qt::Key_brokenbar, vk::Oem102},
};

// The keypad with NumLock on; without it its keys arrive as arrows, Home and so on.
constexpr NamedKey Keypad[] = {
    {Qt::Key_Asterisk, vk::Multiply}, {Qt::Key_Plus, vk::Add},      {Qt::Key_Minus, vk::Subtract},
    {Qt::Key_Period, vk::Decimal},    {Qt::Key_Comma, vk::Decimal}, {Qt::Key_Slash, vk::Divide},
};

// Returns 0 for a key not in the table, so no entry may use 0 as its code.
Word Find(std::span<const NamedKey> table, int key) {
    for (const NamedKey& k : table) {
        if (k.QtKey == key) {
            return k.Code;
        }
    }
    return 0;
}

} // namespace

// The span refers to a constant array with static storage, so callers may keep it.
std::span<const NamedKey> NamedKeys() { return Named; }

Word VirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    // Must precede the digit test below: Key_5 is the same value on the keypad and in the number
    // row, and only KeypadModifier tells vk::Numpad(5) from vk::Digit(5).
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            return vk::Numpad(key - Qt::Key_0);
        }
        // A keypad key without an entry, such as Enter or an arrow, falls through to the tests
        // below and gets the same code as its twin on the main keyboard.
        if (const Word code = Find(Keypad, key)) {
            return code;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Key_A to Key_Z equal the characters 'A' to 'Z', so the cast to char loses nothing.
        return vk::Letter(static_cast<char>(key));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return vk::Digit(key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // vk::F takes the number on the key, hence the 1: F5 is Key_F1 + 4 and becomes vk::F(5).
        return vk::F(key - Qt::Key_F1 + 1);
    }
    const Word code = Find(Named, key);
    // Turns Find's 0 into vk::Unknown, so callers get a code for whatever key arrives.
    return code != 0 ? code : vk::Unknown;
}

TShiftState ShiftStateOf(const QKeyEvent& e) {
    const Qt::KeyboardModifiers m = e.modifiers();
    // The key itself counts as well as the modifier bits: pressing Shift with Ctrl down gives
    // Shift and Ctrl.
    return {m.testFlag(Qt::ShiftModifier) || e.key() == Qt::Key_Shift,
            m.testFlag(Qt::ControlModifier) || e.key() == Qt::Key_Control,
            m.testFlag(Qt::AltModifier) || e.key() == Qt::Key_Alt};
}

} // namespace mj::qt
