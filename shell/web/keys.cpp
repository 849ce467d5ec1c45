#include "shell/web/keys.h"

#include <map>
#include <string>

namespace mj::web {
namespace {

const std::map<std::string_view, Word>& NamedKeys() {
    static const std::map<std::string_view, Word> keys = {
        {"Backspace", 8},
        {"Tab", 9},
        {"NumpadClear", 12},
        {"Enter", 13},
        {"NumpadEnter", 13},
        {"ShiftLeft", 16},
        {"ShiftRight", 16},
        {"ControlLeft", 17},
        {"ControlRight", 17},
        {"AltLeft", 18},
        {"AltRight", 18},
        {"Pause", 19},
        {"CapsLock", 20},
        {"Escape", 27},
        {"Space", vk::Space},
        {"PageUp", 33},
        {"PageDown", 34},
        {"End", 35},
        {"Home", 36},
        {"ArrowLeft", vk::Left},
        {"ArrowUp", vk::Up},
        {"ArrowRight", vk::Right},
        {"ArrowDown", vk::Down},
        {"PrintScreen", 44},
        {"Insert", 45},
        {"Delete", 46},
        {"Help", 47},
        {"MetaLeft", 91},
        {"OSLeft", 91},
        {"MetaRight", 92},
        {"OSRight", 92},
        {"ContextMenu", 93},
        {"Sleep", 95},
        {"NumpadMultiply", 0x6A},
        {"NumpadAdd", 0x6B},
        {"NumpadSubtract", 0x6D},
        {"NumpadDecimal", 0x6E},
        {"NumpadComma", 0x6E},
        {"NumpadDivide", 0x6F},
        {"NumLock", 144},
        {"ScrollLock", 145},
        {"Semicolon", 0xBA},
        {"Equal", 0xBB},
        {"Comma", 0xBC},
        {"Minus", 0xBD},
        {"Period", 0xBE},
        {"Slash", 0xBF},
        {"Backquote", 0xC0},
        {"BracketLeft", 0xDB},
        {"Backslash", 0xDC},
        {"BracketRight", 0xDD},
        {"Quote", 0xDE},
        {"IntlBackslash", 0xE2},
    };
    return keys;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number after `prefix`, 1 to 24, or 0.
int Numbered(std::string_view code, std::string_view prefix) {
    if (code.substr(0, prefix.size()) != prefix || code.size() == prefix.size() ||
        code.size() > prefix.size() + 2) {
        return 0;
    }
    int n = 0;
    for (const char c : code.substr(prefix.size())) {
        if (!IsDigit(c)) {
            return 0;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

Word VirtualKeyOfCode(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        return static_cast<Word>(code[3]);
    }
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && IsDigit(code[5])) {
        return static_cast<Word>(code[5]);
    }
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && IsDigit(code[6])) {
        return static_cast<Word>(0x60 + (code[6] - '0'));
    }
    if (const int f = Numbered(code, "F"); f >= 1 && f <= 24) {
        return static_cast<Word>(112 + f - 1);
    }
    const auto& named = NamedKeys();
    const auto it = named.find(code);
    return it != named.end() ? it->second : UnknownKey;
}

} // namespace mj::web
