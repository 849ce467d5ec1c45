/*
 * Checks how raw Win32 values become the shell's own: key messages, show commands, scroll bar
 * codes and wheel messages each go through a function that returns a small value or, for a message
 * of no interest, an empty optional. Most tests are tables whose rows are compared with that
 * result by ==, and the PrintTo overloads put the values into words when a row fails. No window is
 * created. Just one test touches state outside its own variables, the thread's keyboard state, and
 * it puts that back at its end.
 */
#include <windows.h>

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

#include "shell/virtual_keys.h"
#include "shell/win32/app.h"
#include "shell/win32/keys.h"
#include "shell/win32/scrolling.h"

// What a failure shows.
namespace mj {
namespace win32 {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to stand in the
// namespace of the types they print; in the unnamed namespace below they would not be found.
void PrintTo(const KeyPress& press, std::ostream* out) {
    *out << "key " << press.Key << (press.Held.Shift ? " Shift" : "")
         << (press.Held.Ctrl ? " Ctrl" : "") << (press.Held.Alt ? " Alt" : "");
}
void PrintTo(StartState state, std::ostream* out) {
    *out << (state == StartState::Normal      ? "Normal"
             : state == StartState::Maximised ? "Maximised"
                                              : "MinimisedInactive");
}
void PrintTo(const ScrollRequest& request, std::ostream* out) {
    *out << "kind " << static_cast<int>(request.How) << " by " << request.Amount;
}
void PrintTo(const WheelTurn& turn, std::ostream* out) {
    *out << (turn.Direction == ScrollDirection::Vertical ? "vertical " : "horizontal ")
         << turn.Delta << ", " << turn.Lines << " lines" << (turn.PageWise ? ", page-wise" : "");
}
} // namespace win32
} // namespace mj

namespace {

using mj::ScrollDirection;
using mj::TShiftState;
using mj::Word;
using mj::win32::KeyPress;
using mj::win32::KeyPressFor;
using mj::win32::ScrollRequest;
using mj::win32::StartState;
using mj::win32::WheelTurn;
namespace vk = mj::vk;

// The bits of a key message's lParam that matter: Alt held, and the key held before (an
// auto-repeat).
constexpr LPARAM Alt = LPARAM{1} << 29;
constexpr LPARAM Repeat = LPARAM{1} << 30;

TShiftState Held(bool shift, bool ctrl, bool alt) {
    TShiftState held;
    held.Shift = shift;
    held.Ctrl = ctrl;
    held.Alt = alt;
    return held;
}

TEST(KeyMessages, GiveTheirCodeAndWhatIsHeld) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM key;
        LPARAM bits;
        bool shift, ctrl;
        std::optional<KeyPress> want;
    };
    // Alt has no column of its own because it is read from bit 29 of the bits. The F10 row shows
    // why the message alone will not do: WM_SYSKEYDOWN also arrives for F10 without Alt, and the
    // result must then say that nothing is held. The repeat bit changes nothing, so a held key
    // gives a press each time.
    const Case cases[] = {
        {"an arrow", WM_KEYDOWN, vk::Left, 0, false, false, KeyPress{vk::Left, {}}},
        {"an auto-repeat", WM_KEYDOWN, vk::Right, Repeat, false, false, KeyPress{vk::Right, {}}},
        {"Shift and Ctrl as held now", WM_KEYDOWN, vk::Space, 0, true, true,
         KeyPress{vk::Space, Held(true, true, false)}},
        {"Alt alone, a system key", WM_SYSKEYDOWN, vk::Menu, Alt, false, false,
         KeyPress{vk::Menu, Held(false, false, true)}},
        {"F10, a system key without Alt", WM_SYSKEYDOWN, vk::F(10), 0, false, false,
         KeyPress{vk::F(10), {}}},
        {"Alt with a letter", WM_SYSKEYDOWN, vk::Letter('X'), Alt, false, false,
         KeyPress{vk::Letter('X'), Held(false, false, true)}},
        // The Tab filter is the shared window's: the message still says Tab.
        {"Tab", WM_KEYDOWN, vk::Tab, 0, true, false, KeyPress{vk::Tab, Held(true, false, false)}},
        {"a key-up", WM_KEYUP, vk::Left, 0, false, false, std::nullopt},
        {"a system key-up", WM_SYSKEYUP, vk::Menu, Alt, false, false, std::nullopt},
        {"a character", WM_CHAR, ' ', 0, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyPressFor(c.message, c.key, c.bits, c.shift, c.ctrl), c.want) << c.what;
    }
}

// Shift and Ctrl come from the thread's key state for the message in hand.
TEST(KeyMessages, ReadShiftAndCtrlFromTheThreadsKeyState) {
    BYTE before[256] = {};
    ASSERT_TRUE(GetKeyboardState(before));
    for (const auto& [down, want] : {std::pair{vk::Shift, Held(true, false, false)},
                                     std::pair{vk::Control, Held(false, true, false)}}) {
        // Starts from all keys up in each round, so exactly one modifier is down. The high bit,
        // 0x80, is what marks a key as down in this array; the low bit is only the toggle state.
        BYTE state[256] = {};
        state[down] = 0x80;
        ASSERT_TRUE(SetKeyboardState(state));
        // The form with three arguments fetches Shift and Ctrl itself, where the table above
        // passes them in.
        EXPECT_EQ(KeyPressFor(WM_KEYDOWN, vk::Up, 0), (KeyPress{vk::Up, want})) << int{down};
    }
    // The state belongs to the thread, so without this a later test on it would still see Ctrl
    // down.
    SetKeyboardState(before);
}

TEST(StartStates, FollowOnlyMaximisedAndMinimisedWithoutActivation) {
    EXPECT_EQ(mj::win32::StartStateFor(SW_SHOWMAXIMIZED), StartState::Maximised);
    EXPECT_EQ(mj::win32::StartStateFor(SW_SHOWMINNOACTIVE), StartState::MinimisedInactive);
    // SW_SHOWMINIMIZED and SW_MINIMIZE are here on purpose: being minimised is not enough, only
    // SW_SHOWMINNOACTIVE gives the inactive start.
    for (int other : {SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWNOACTIVATE, SW_SHOW,
                      SW_MINIMIZE, SW_SHOWNA, SW_RESTORE, SW_SHOWDEFAULT, SW_FORCEMINIMIZE}) {
        EXPECT_EQ(mj::win32::StartStateFor(other), StartState::Normal) << other;
    }
}

TEST(ScrollBarRequests, AskTheSceneForLinesPagesOrAPlace) {
    using Kind = ScrollRequest::Kind;
    struct Case {
        int request;
        std::optional<ScrollRequest> want;
    };
    // Negative amounts lead towards the start. INT_MAX stands for the end, so the translation need
    // not know how long the content is. ToBox carries no amount, since the request code does not
    // say where the box was let go.
    const Case cases[] = {
        {SB_LINEUP, ScrollRequest{Kind::Lines, -1}},
        {SB_LINEDOWN, ScrollRequest{Kind::Lines, 1}},
        {SB_PAGEUP, ScrollRequest{Kind::Pages, -1}},
        {SB_PAGEDOWN, ScrollRequest{Kind::Pages, 1}},
        {SB_TOP, ScrollRequest{Kind::To, 0}},
        {SB_BOTTOM, ScrollRequest{Kind::To, INT_MAX}},
        // Where the box was let go; while it is dragged the content stays put.
        {SB_THUMBPOSITION, ScrollRequest{Kind::ToBox}},
        {SB_THUMBTRACK, std::nullopt},
        {SB_ENDSCROLL, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mj::win32::ScrollRequestFor(c.request), c.want) << c.request;
    }
}

TEST(WheelTurns, ArePositiveTowardsTheEndAndPageWiseWithCtrlShiftOrASystemSetToPages) {
    struct Case {
        const char* what;
        UINT message;
        short delta;
        WORD keys;
        UINT lines;
        WheelTurn want;
    };
    // The vertical wheel reports a turn away from the user as positive, so its sign is flipped:
    // 120 becomes -120, towards the start. The horizontal one is already positive to the right and
    // keeps its sign. Part of a notch, such as -60, passes through unrounded.
    const Case cases[] = {
        {"a notch up", WM_MOUSEWHEEL, 120, 0, 3, {ScrollDirection::Vertical, -120, 3, false}},
        {"a notch down", WM_MOUSEWHEEL, -120, 0, 3, {ScrollDirection::Vertical, 120, 3, false}},
        {"a tilt right", WM_MOUSEHWHEEL, 120, 0, 3, {ScrollDirection::Horizontal, 120, 3, false}},
        {"a tilt left", WM_MOUSEHWHEEL, -60, 0, 5, {ScrollDirection::Horizontal, -60, 5, false}},
        {"with Ctrl",
         WM_MOUSEWHEEL,
         -120,
         MK_CONTROL,
         3,
         {ScrollDirection::Vertical, 120, 3, true}},
        {"with Shift", WM_MOUSEWHEEL, -120, MK_SHIFT, 3, {ScrollDirection::Vertical, 120, 3, true}},
        {"a mouse button held",
         WM_MOUSEWHEEL,
         -120,
         MK_LBUTTON,
         3,
         {ScrollDirection::Vertical, 120, 3, false}},
        {"a system set to pages",
         WM_MOUSEWHEEL,
         -120,
         0,
         WHEEL_PAGESCROLL,
         {ScrollDirection::Vertical, 120, WHEEL_PAGESCROLL, true}},
    };
    for (const Case& c : cases) {
        // The keys go into the low word and the delta into the high one. As a WORD, -120 is
        // 0xFF88, or 65416, so the translation has to read it back as a signed 16-bit value.
        const WPARAM wParam = MAKEWPARAM(c.keys, static_cast<WORD>(c.delta));
        EXPECT_EQ(mj::win32::WheelTurnFor(c.message, wParam, c.lines), c.want) << c.what;
    }
}

} // namespace
