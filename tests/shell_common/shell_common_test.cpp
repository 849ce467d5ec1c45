// The shell logic every window system shares: the title a program path gives, which
// key-downs reach the rules, the error box's sentence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_texts.h"
#include "form.h"
#include "key_filter.h"
#include "title.h"

namespace {

using mj::PathStyle;

struct TitleCase {
    const char* what;
    const char* path;  // UTF-8
    PathStyle style;
    const char* title;
};

TEST(ApplicationTitle, FromTheProgramPath) {
    // Latin-1 capitals are lowered by adding 0x20, so À (C0) becomes à (E0) and Þ (DE) becomes þ
    // (FE). The sign × (D7) lies between them and must be left out, or it would turn into ÷ (F7).
    // Under Windows a backslash, a slash and a drive's colon all end the folder part; under Posix
    // a slash does, so A\B.bin keeps its backslash.
    const std::vector<TitleCase> cases = {
        {"plain", "/usr/games/monsterjagd", PathStyle::Posix, "monsterjagd"},
        {"first keeps its case", "/opt/MonsterJagd.exe", PathStyle::Posix, "Monsterjagd"},
        {"cut at the first dot, folders with dots", "/a.b/Game.v2.bin", PathStyle::Posix, "Game"},
        {"upper case rest", "SPIEL", PathStyle::Posix, "Spiel"},
        {"one letter", "/bin/Q", PathStyle::Posix, "Q"},
        {"nothing before the dot", "/home/me/.Spiel", PathStyle::Posix, ""},
        {"a folder, no file", "/usr/games/", PathStyle::Posix, ""},
        {"empty", "", PathStyle::Posix, ""},
        {"Windows folders", "C:\\Program Files\\Monsterjagd\\MONSTERJAGD.EXE", PathStyle::Windows,
         "Monsterjagd"},
        {"Windows takes slashes too", "C:/Spiele/JAGD.exe", PathStyle::Windows, "Jagd"},
        {"a drive's own folder", "D:SPIEL.EXE", PathStyle::Windows, "Spiel"},
        {"a backslash is a letter elsewhere", "/tmp/A\\B.bin", PathStyle::Posix, "A\\b"},
        {"German capitals", "/usr/games/ÄRGER-ÜBER-ÖL", PathStyle::Posix, "Ärger-über-öl"},
        {"Latin-1 capitals, not the sign", "/x/AÀÞ×É", PathStyle::Posix, "Aàþ×é"},
        {"first non-ASCII letter kept", "/x/ÉCOLE", PathStyle::Posix, "École"},
        {"beyond Latin-1 unchanged", "/x/MΩNSTER", PathStyle::Posix, "MΩnster"},
        {"bytes that are no UTF-8 stay", "/x/A\xFF\xC3Z", PathStyle::Posix, "A\xFF\xC3z"},
        {"an overlong slash is no folder", "/x/AB\xC0\xAFZ", PathStyle::Posix, "Ab\xC0\xAFz"},
        {"a cut-off character at the end", "/x/AB\xE2\x82", PathStyle::Posix, "Ab\xE2\x82"},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mj::ApplicationTitle(c.path, mj::LowerCaseLatin1, c.style), c.title);
    }
}

// The window system's lowering is the one used, for every character after the first and
// for those only; one it gets wrong cannot make the title stop being UTF-8.
TEST(ApplicationTitle, UsesTheLoweringPassedIn) {
    // The second Ω and the Σ are lowered while the first Ω is not, though the function would
    // change it too: the first character is not replaced.
    const auto greek = [](char32_t c) -> char32_t { return c >= 0x391 && c <= 0x3A9 ? c + 32 : c; };
    EXPECT_EQ(mj::ApplicationTitle("/x/ΩΩΣA", greek, PathStyle::Posix), "ΩωσA");
    // D800 is a surrogate and has no UTF-8 form, so B and C are expected back as they were.
    const auto broken = [](char32_t) -> char32_t { return 0xD800; };
    EXPECT_EQ(mj::ApplicationTitle("/x/ABC", broken, PathStyle::Posix), "ABC");
    // The replacement takes four bytes for a letter of one, so the result can be longer than the
    // file name.
    const auto astral = [](char32_t c) -> char32_t { return c == U'B' ? U'\U0001F47E' : c; };
    EXPECT_EQ(mj::ApplicationTitle("/x/ABB", astral, PathStyle::Posix), "A\xF0\x9F\x91\xBE\xF0\x9F\x91\xBE");
}

struct KeyCase {
    mj::Word key;
    mj::TShiftState held;
    bool reaches;
};

TEST(KeyFilter, TabAloneOrWithShiftNeverReachesTheRules) {
    // The braces give Shift, Ctrl and Alt in that order. Ctrl or Alt lets Tab through even with
    // Shift held as well. The last row, 265, shares its low byte with Tab and must still count as
    // another key.
    const std::vector<KeyCase> cases = {
        {9, {}, false},
        {9, {true, false, false}, false},
        {9, {false, true, false}, true},
        {9, {true, true, false}, true},
        {9, {false, false, true}, true},
        {9, {true, true, true}, true},
        {8, {}, true},
        {10, {true, false, false}, true},
        {13, {}, true},
        {mj::vk::Space, {true, false, false}, true},
        {9 + 256, {}, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " shift " << c.held.Shift << " ctrl "
                                        << c.held.Ctrl << " alt " << c.held.Alt);
        EXPECT_EQ(mj::ReachesTheRules(c.key, c.held), c.reaches);
    }
}

TEST(BoxTexts, TheErrorBoxStatesTheReasonAsASentence) {
    EXPECT_EQ(mj::ErrorBoxText(mj::EOutOfResources().what()), "Nicht genügend Timer verfügbar.");
    // With no reason at all the full stop remains, so the text is not empty even then.
    EXPECT_EQ(mj::ErrorBoxText(""), ".");
}

} // namespace
