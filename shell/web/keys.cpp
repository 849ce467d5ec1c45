/*
 * Turns the browser's name for a physical key into a virtual-key code, then decides from that code
 * whether the browser's default is held back. Regular names (letters, digits, function keys) are
 * computed from their characters, and the rest are looked up by binary search in a sorted table.
 * Both steps are pure functions without shared state.
 */
#include "shell/web/keys.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace mj::web {
namespace {

struct Row {
    std::string_view code;
    Word key;
};

// The named keys, sorted by their code's name for the search.
constexpr auto NamedKeys = std::to_array<Row>({
    {"AltLeft", vk::Menu},
    {"AltRight", vk::Menu},
    {"ArrowDown", vk::Down},
    {"ArrowLeft", vk::Left},
    {"ArrowRight", vk::Right},
    {"ArrowUp", vk::Up},
    {"Backquote", vk::OemTilde},
    {"Backslash", vk::OemBackslash},
    {"Backspace", vk::Back},
    {"BracketLeft", vk::OemOpenBracket},
    {"BracketRight", vk::OemCloseBracket},
    {"CapsLock", vk::Capital},
    {"Comma", vk::OemComma},
    {"ContextMenu", vk::Apps},
    {"ControlLeft", vk::Control},
    {"ControlRight", vk::Control},
    {"Delete", vk::Delete},
    {"End", vk::End},
    {"Enter", vk::Return},
    {"Equal", vk::OemPlus},
    {"Escape", vk::Escape},
    {"Help", vk::Help},
    {"Home", vk::Home},
    {"Insert", vk::Insert},
    {"IntlBackslash", vk::Oem102},
    {"MetaLeft", vk::LWin},
    {"MetaRight", vk::RWin},
    {"Minus", vk::OemMinus},
    {"NumLock", vk::NumLock},
    {"NumpadAdd", vk::Add},
    {"NumpadClear", vk::Clear},
    {"NumpadComma", vk::Decimal},
    {"NumpadDecimal", vk::Decimal},
    {"NumpadDivide", vk::Divide},
    {"NumpadEnter", vk::Return},
    {"NumpadMultiply", vk::Multiply},
    {"NumpadSubtract", vk::Subtract},
    {"OSLeft", vk::LWin},
    {"OSRight", vk::RWin},
    {"PageDown", vk::Next},
    {"PageUp", vk::Prior},
    {"Pause", vk::Pause},
    {"Period", vk::OemPeriod},
    {"PrintScreen", vk::Snapshot},
    {"Quote", vk::OemQuote},
    {"ScrollLock", vk::Scroll},
    {"Semicolon", vk::OemSemicolon},
    {"ShiftLeft", vk::Shift},
    {"ShiftRight", vk::Shift},
    {"Slash", vk::OemSlash},
    {"Sleep", vk::Sleep},
    {"Space", vk::Space},
    {"Tab", vk::Tab},
});
// The binary search in VirtualKeyOfCode relies on this order; a row put in the wrong place stops
// the build instead of making keys unfindable.
static_assert(std::is_sorted(NamedKeys.begin(), NamedKeys.end(),
                             [](const Row& a, const Row& b) { return a.code < b.code; }));

// The digit after `prefix` when `code` is the prefix and one digit, else -1.
int DigitAfter(std::string_view code, std::string_view prefix) {
    // The length is compared first, so back() is never asked of an empty string. "Numpad7" gives
    // 7, while "NumpadAdd" is too long and gives -1, leaving it to the table.
    return code.size() == prefix.size() + 1 && code.starts_with(prefix) && code.back() >= '0' &&
                   code.back() <= '9'
               ? code.back() - '0'
               : -1;
}

// F1 to F24, else 0.
int FunctionKey(std::string_view code) {
    // The first digit starts at 1, which turns away "F0" and "F05".
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F' || code[1] < '1' || code[1] > '9') {
        return 0;
    }
    int n = code[1] - '0';
    if (code.size() == 3) {
        if (code[2] < '0' || code[2] > '9') {
            return 0;
        }
        // For "F12", n goes from 1 to 1 * 10 + 2 = 12.
        n = n * 10 + (code[2] - '0');
    }
    // Two digits can reach 99, so "F25" and above count as no function key.
    return n <= 24 ? n : 0;
}

} // namespace

Word VirtualKeyOfCode(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return vk::Letter(code[3]);
    }
    if (const int d = DigitAfter(code, "Digit"); d >= 0) {
        return vk::Digit(d);
    }
    if (const int d = DigitAfter(code, "Numpad"); d >= 0) {
        return vk::Numpad(d);
    }
    if (const int f = FunctionKey(code); f != 0) {
        return vk::F(f);
    }
    // The search yields the first row not below the code, which may be another key: "Fn" lands on
    // "Help". Hence the comparison for equality before its key is used.
    const auto it =
        std::lower_bound(NamedKeys.begin(), NamedKeys.end(), code,
                         [](const Row& row, std::string_view c) { return row.code < c; });
    return it != NamedKeys.end() && it->code == code ? it->key : vk::Unknown;
}

bool KeptFromTheBrowser(bool boxShowing, Word key, bool ctrlOrMeta) {
    // Tested before the modifiers, so a box keeps even Ctrl combinations from the browser.
    if (boxShowing) {
        return true;
    }
    if (ctrlOrMeta) {
        return false;
    }
    switch (key) {
    case vk::Left:
    case vk::Up:
    case vk::Right:
    case vk::Down:
    case vk::Space:
    case vk::Prior:
    case vk::Next:
    case vk::Home:
    case vk::End:
    case vk::Tab:
    case vk::Menu:
        return true;
    default:
        // F(10) is 0x70 + 10 - 1 = 0x79; any other key reaching this point, such as a letter,
        // stays with the browser.
        return key == vk::F(10);
    }
}

} // namespace mj::web
