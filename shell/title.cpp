#include "shell/title.h"

#include <cstddef>

namespace mj {
namespace {

struct Character {
    char32_t code = 0;
    std::size_t length = 1;
    bool valid = false; // false: a lone byte that is no UTF-8, to be copied unchanged
};

Character DecodeAt(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0; // anything below is an overlong form, which UTF-8 forbids
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    if (s.size() - i < length) {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length, true};
}

void Append(std::string& out, char32_t c) {
    const auto byte = [&out](char32_t b) { out += static_cast<char>(b); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F)), byte(0x80 | ((c >> 6) & 0x3F)),
            byte(0x80 | (c & 0x3F));
    }
}

bool EndsFolder(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::Windows && (c == '\\' || c == ':'));
}

// A lowering that answers with a surrogate or beyond Unicode would make the title no UTF-8.
bool IsCharacter(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

} // namespace

char32_t LowerCaseLatin1(char32_t c) {
    // Latin-1's capitals sit 32 below their small letters, as ASCII's do; the one sign
    // among them (the multiplication sign) has none.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 32;
    }
    return c;
}

std::string ApplicationTitle(std::string_view programPath, LowerCase lower, PathStyle style) {
    std::string_view name = programPath;
    for (std::size_t i = name.size(); i > 0; --i) {
        if (EndsFolder(name[i - 1], style)) {
            name.remove_prefix(i);
            break;
        }
    }
    name = name.substr(0, name.find('.'));

    std::string title;
    title.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const Character c = DecodeAt(name, i);
        const char32_t lowered = c.valid && i > 0 ? lower(c.code) : c.code;
        if (c.valid && i > 0 && IsCharacter(lowered)) {
            Append(title, lowered);
        } else {
            title.append(name.substr(i, c.length));
        }
        i += c.length;
    }
    return title;
}

} // namespace mj
