// Writes the page as it shows before the program has run (index.html): the tab's title by
// the title rule and the window's caption, size and place from the stored layout, the same
// values the program gives the page once it runs, and the page's style and the script that
// fits the window to a touch screen in the document itself, so the frame paints as soon as
// the document arrives, with nothing more to fetch, and the program's first paint moves
// nothing.
//
//   first_look <index.html> <out.html> <program file> <page.css> <fit.js>
//
// The page's markup names each value as {{title}}, {{caption}}, {{left}}, {{top}},
// {{width}}, {{height}}, {{style}} and {{fit}}; every one must be there, and nothing else in
// braces so.

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include "shell/stored_layout.h"
#include "shell/title.h"

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool Read(const char* file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "first_look: cannot read " << file << '\n';
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr
            << "usage: first_look <index.html> <out.html> <program file> <page.css> <fit.js>\n";
        return 2;
    }
    std::string page;
    std::string style;
    std::string fit;
    if (!Read(argv[1], page) || !Read(argv[4], style) || !Read(argv[5], fit)) {
        return 1;
    }
    // Written into the document as they are: neither may end the element it stands in.
    for (const auto& [text, end] : {std::pair{&style, "</style"}, std::pair{&fit, "</script"}}) {
        if (text->find(end) != std::string::npos) {
            std::cerr << "first_look: " << (text == &style ? argv[4] : argv[5]) << " holds " << end
                      << '\n';
            return 1;
        }
    }

    // As the page's start has them (shell/web/page.cpp): its program's file, a path of the
    // web's, and the title rule's own lowering.
    const mj::Layout layout = mj::LoadStoredLayout();
    const mj::TRect& outer = layout.Form.Bounds;
    std::map<std::string, std::string> values = {
        {"title",
         Escaped(mj::ApplicationTitle(argv[3], mj::LowerCaseLatin1, mj::PathStyle::Posix))},
        {"caption", Escaped(layout.Form.Caption)},
        {"left", std::to_string(outer.Left)},
        {"top", std::to_string(outer.Top)},
        {"width", std::to_string(outer.Width)},
        {"height", std::to_string(outer.Height)},
        {"style", style},
        {"fit", fit},
    };

    std::string out;
    std::map<std::string, int> used;
    for (std::size_t at = 0;;) {
        const std::size_t open = page.find("{{", at);
        if (open == std::string::npos) {
            out.append(page, at);
            break;
        }
        const std::size_t close = page.find("}}", open);
        const std::string name =
            close == std::string::npos ? std::string{} : page.substr(open + 2, close - open - 2);
        const auto value = values.find(name);
        if (value == values.end()) {
            std::cerr << "first_look: " << argv[1] << ": no value for {{" << name << "}}\n";
            return 1;
        }
        out.append(page, at, open - at);
        out += value->second;
        ++used[name];
        at = close + 2;
    }
    for (const auto& [name, value] : values) {
        if (used[name] == 0) {
            std::cerr << "first_look: " << argv[1] << " shows no {{" << name << "}}\n";
            return 1;
        }
    }

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) {
        std::cerr << "first_look: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
