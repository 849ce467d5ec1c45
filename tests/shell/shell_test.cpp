// The shell logic every window system shares: the title a program path gives, which
// key-downs reach the rules, the error box's sentence, the scroll bars, the density rule.

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "game/form.h"
#include "shell/boxes.h"
#include "shell/density.h"
#include "shell/key_filter.h"
#include "shell/scroll.h"
#include "shell/start.h"
#include "shell/title.h"

namespace {

using mj::PathStyle;

struct TitleCase {
    const char* what;
    const char* path; // UTF-8
    PathStyle style;
    const char* title;
};

// Rows follow the order of the steps: take what follows the last folder separator, cut it at its
// first dot, keep the first character, lower the rest. For /a.b/Game.v2.bin that is Game.v2.bin,
// then Game; cutting at a dot before dropping the folders would stop at /a. Where nothing is left,
// the title is empty.
TEST(ApplicationTitle, FromTheProgramPath) {
    // C0 AF, read loosely, decodes to a slash; the folders would then end there and the title
    // would be Z, not Ab, the two bytes and z. When adding rows with \x escapes, note that a hex
    // digit right after one becomes part of it; Z and z are not hex digits.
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

// The path ends where its view ends, even inside a character: the bytes after are not its.
TEST(ApplicationTitle, ACharacterCutOffByThePathsEndStaysCut) {
    // The sign's third byte, AC, still lies in memory just past the shortened view, so a decoder
    // that trusts the lead byte E2 and reads three bytes would give the whole sign. The table's
    // cut-off row has a zero byte there instead.
    const std::string_view whole = "/x/AB\xE2\x82\xAC"; // ends in the euro sign
    EXPECT_EQ(mj::ApplicationTitle(whole.substr(0, whole.size() - 1), mj::LowerCaseLatin1,
                                   PathStyle::Posix),
              "Ab\xE2\x82");
}

// The window system's lowering is the one used, for every character after the first and
// for those only; one it gets wrong cannot make the title stop being UTF-8.
TEST(ApplicationTitle, UsesTheLoweringPassedIn) {
    // Adds 32 to the capitals U+0391 to U+03A9, so Ω (3A9) becomes ω (3C9) and Σ (3A3) becomes σ
    // (3C3). The closing A is outside that range and stays, which shows that the Latin-1 lowering
    // is not applied as well.
    const auto greek = [](char32_t c) -> char32_t { return c >= 0x391 && c <= 0x3A9 ? c + 32 : c; };
    EXPECT_EQ(mj::ApplicationTitle("/x/ΩΩΣA", greek, PathStyle::Posix), "ΩωσA");
    const auto broken = [](char32_t) -> char32_t { return 0xD800; };
    EXPECT_EQ(mj::ApplicationTitle("/x/ABC", broken, PathStyle::Posix), "ABC");
    // A lowered character may need more bytes than the one it replaces: B takes one and U+1F47E
    // four, so three bytes of name become nine of title.
    const auto astral = [](char32_t c) -> char32_t { return c == U'B' ? U'\U0001F47E' : c; };
    EXPECT_EQ(mj::ApplicationTitle("/x/ABB", astral, PathStyle::Posix),
              "A\xF0\x9F\x91\xBE\xF0\x9F\x91\xBE");
}

struct KeyCase {
    mj::Word key;
    mj::TShiftState held;
    bool reaches;
};

// Key 9 is held back only while neither Ctrl nor Alt is down; Shift makes no difference. Keys 8
// and 10 check its neighbours, and 9 + 256 is 265, whose low byte is 9: it would be held back if
// the code were narrowed to eight bits.
TEST(KeyFilter, TabAloneOrWithShiftNeverReachesTheRules) {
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

TEST(Boxes, TheErrorBoxStatesTheReasonAsASentenceWithTheErrorIcon) {
    const mj::Box error = mj::ErrorBox("monsterjagd", mj::EOutOfResources().what());
    EXPECT_EQ(error,
              (mj::Box{"monsterjagd", "Nicht genügend Timer verfügbar.", mj::Box::Icon::Error}));
    // An empty reason still gives a full stop, so the stop comes from ErrorBox and not from the
    // reason. LostBox, by contrast, shows its text without one, and without an icon.
    EXPECT_EQ(mj::ErrorBox("t", "").Text, ".");
    EXPECT_EQ(mj::LostBox("monsterjagd", mj::TForm1::LostText),
              (mj::Box{"monsterjagd", "-------------Verloren-----------", mj::Box::Icon::None}));
}

// StaysPut and Ignored both leave the box open but are separate answers: the first is for Tab and
// for Enter or Esc with a modifier, the second for keys that mean nothing to the box and for Alt
// with the space bar.
TEST(Boxes, EnterAndEscDismissOnlyUnmodifiedTheSpaceBarButWithAltTabStaysPut) {
    using mj::BoxKey;
    struct Case {
        mj::Word key;
        mj::TShiftState held;
        BoxKey does;
    };
    const mj::TShiftState none{}, shift{true, false, false}, ctrl{false, true, false},
        alt{false, false, true};
    // Each row is spelled Case because the list's type is deduced from its elements; bare braces
    // would not compile here.
    for (const Case c : {
             Case{13, none, BoxKey::Dismisses},
             Case{13, shift, BoxKey::StaysPut},
             Case{13, ctrl, BoxKey::StaysPut},
             Case{13, alt, BoxKey::StaysPut},
             Case{27, none, BoxKey::Dismisses},
             Case{27, shift, BoxKey::StaysPut},
             Case{27, ctrl, BoxKey::StaysPut},
             Case{27, alt, BoxKey::StaysPut},
             Case{32, none, BoxKey::Dismisses},
             Case{32, ctrl, BoxKey::Dismisses},
             Case{32, shift, BoxKey::Dismisses},
             Case{32, alt, BoxKey::Ignored},
             Case{9, none, BoxKey::StaysPut},
             Case{9, shift, BoxKey::StaysPut},
             Case{'A', none, BoxKey::Ignored},
             Case{37, none, BoxKey::Ignored},
             Case{13 + 256, none, BoxKey::Ignored},
         }) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " shift " << c.held.Shift << " ctrl "
                                        << c.held.Ctrl << " alt " << c.held.Alt);
        EXPECT_EQ(mj::KeyInBox(c.key, c.held), c.does);
    }
}

struct BarsCase {
    const char* what;
    int rangeX, rangeY, width, height;
    bool horizontal, vertical;
    int extentX, extentY;
};

// A client area of 100 x 100 and bars 10 thick: one bar taking room can call up the other.
TEST(ScrollBars, EachBarShowsOnlyWhileItsContentExceedsTheRoomLeft) {
    // A bar shows when the content is strictly larger than the room, and its 10 come off the other
    // direction. In the third row 150 exceeds 100, so the horizontal bar leaves a height of 90; 95
    // exceeds that, so the vertical bar follows and leaves a width of 90. The fourth row runs the
    // other way round, so checking each direction once is not enough. In the last row 5 - 10 is
    // held at 0.
    const std::vector<BarsCase> cases = {
        {"content fits", 100, 100, 100, 100, false, false, 100, 100},
        {"too wide only, the bar taking room below", 150, 90, 100, 100, true, false, 100, 90},
        {"too wide, and then too tall for what is left", 150, 95, 100, 100, true, true, 90, 90},
        {"too tall, and then too wide for what is left", 95, 150, 100, 100, true, true, 90, 90},
        {"too tall, still narrow enough beside the bar", 90, 150, 100, 100, false, true, 90, 100},
        {"both", 150, 150, 100, 100, true, true, 90, 90},
        {"a window smaller than a bar", 150, 150, 5, 5, true, true, 0, 0},
    };
    for (const BarsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const mj::ScrollState s =
            mj::LayOutScrollBars(c.rangeX, c.rangeY, c.width, c.height, 10, 10);
        EXPECT_EQ(s.Horizontal.Visible, c.horizontal);
        EXPECT_EQ(s.Vertical.Visible, c.vertical);
        EXPECT_EQ(s.Horizontal.Extent, c.extentX);
        EXPECT_EQ(s.Vertical.Extent, c.extentY);
        EXPECT_EQ(s.Horizontal.Range, c.rangeX);
        // The furthest scroll position is the part that does not fit: 150 in an extent of 90 gives
        // 60. Content that fits gives 0, not a negative number.
        EXPECT_EQ(s.Horizontal.Maximum(), c.rangeX > c.extentX ? c.rangeX - c.extentX : 0);
    }
}

struct ScaleCase {
    const char* what;
    mj::TRect in;
    int num, den;
    mj::TRect out;
};

TEST(Density, BoundsScaleEdgeByEdge) {
    // Edges are rounded to the nearest whole, positive halves up, and a size is the difference of
    // two scaled edges. With 16/13, left 10 gives 12.3, so 12, and right 86 gives 105.8, so 106:
    // width 94. In the saturated row the width is still 2, so it must be taken before the edges
    // are limited; two edges limited to INT_MAX would leave 0.
    const std::vector<ScaleCase> cases = {
        {"the design density", {40, 16, 41, 17}, 96, 96, {40, 16, 41, 17}},
        {"twice as dense", {40, 16, 41, 17}, 192, 96, {80, 32, 82, 34}},
        // 1.25 and 2.5 round to 1 and 3: the width is the edges' difference, not 1.25 rounded.
        {"a width from the scaled edges", {1, 1, 1, 1}, 120, 96, {1, 1, 2, 2}},
        {"its neighbour starts where it ends", {2, 2, 1, 1}, 120, 96, {3, 3, 1, 1}},
        {"a negative edge rounds away from zero", {-1, -3, 2, 2}, 120, 96, {-1, -4, 2, 3}},
        {"by the text height a denser font turned out to have",
         {10, 320, 76, 121},
         16,
         13,
         {12, 394, 94, 149}},
        {"half a pixel rounds up, edge by edge", {1, 1, 1, 1}, 3, 2, {2, 2, 1, 1}},
        {"negative edges, by the text height", {-13, -26, 13, 13}, 16, 13, {-16, -32, 16, 16}},
        {"edges saturated, not overflowed",
         {INT_MAX, INT_MIN, 1, 1},
         2,
         1,
         {INT_MAX, INT_MIN, 2, 2}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const mj::TRect r = mj::ScaleBounds(c.in, c.num, c.den);
        EXPECT_EQ(r.Left, c.out.Left);
        EXPECT_EQ(r.Top, c.out.Top);
        EXPECT_EQ(r.Width, c.out.Width);
        EXPECT_EQ(r.Height, c.out.Height);
    }
}

} // namespace

namespace {

// A window system that writes down what starting the game asks of it.
struct FakeStartup final : mj::Startup {
    // Entries stand in the order of the calls, so comparing the whole vector also shows that no
    // other recorded call was made. ProgramFile leaves no entry.
    std::vector<std::string> calls;
    bool windowFails = false;

    std::string ProgramFile() override { return "/usr/games/MonsterJagd.exe"; }
    void SetApplicationTitle(const std::string& title) override {
        calls.push_back("title " + title);
    }
    void ShowMainWindow(const mj::Layout& layout, const std::string& title) override {
        calls.push_back("window " + layout.Form.Name + " for " + title);
        if (windowFails) {
            throw mj::ELayoutError("the program has no picture figure.bmp");
        }
    }
    void RunEventLoop() override { calls.push_back("loop"); }
    void ShowStartError(const mj::Box& box) override {
        calls.push_back("error box " + box.Title + ": " + box.Text);
    }
};

} // namespace

TEST(Start, TitleLayoutWindowLoopThenStatusZero) {
    FakeStartup system;
    EXPECT_EQ(mj::RunGame(system), 0);
    EXPECT_EQ(system.calls, (std::vector<std::string>{"title Monsterjagd",
                                                      "window Form1 for Monsterjagd", "loop"}));
}

TEST(Start, AWindowThatCannotBeMadeSaysWhyAndEndsWithStatusOne) {
    FakeStartup system;
    // Has to be set before RunGame. The fake notes the window before it throws, so the attempt is
    // still listed; the absence of "loop" shows that no events are awaited without a window.
    system.windowFails = true;
    EXPECT_EQ(mj::RunGame(system), 1);
    EXPECT_EQ(system.calls, (std::vector<std::string>{
                                "title Monsterjagd", "window Form1 for Monsterjagd",
                                "error box Monsterjagd: the program has no picture figure.bmp."}));
}
