// The browser back end's own decisions, under node on a page that writes down what it is
// asked (fake_page.js): which virtual key a KeyboardEvent.code is, what the start leaves on
// the page, what the page's key-downs, box, close box and scroll requests do.
#include <emscripten.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "shell/boxes.h"
#include "shell/web/keys.h"
#include "shell/web/page.h"

extern "C" {
void mj_tick(int id);
void mj_box_dismissed();
void mj_close_box();
void mj_key_down(int vk);
void mj_scroll_lines(int vertical, int lines);
void mj_scroll_pages(int vertical, int pages);
void mj_scroll_along(int vertical, int position);
void mj_wheel(int dx, int dy, int shift, int ctrl, int alt);
}

// clang-format off
EM_JS(void, fake_reset, (int width, int height), {
    mjFake.reset();
    mjFake.client = { width, height };
});
EM_JS(int, fake_count, (const char* name), {
    const n = UTF8ToString(name);
    return mjFake.calls.filter((c) => c[0] === n).length;
});
// Argument i of the last call of that name, or -1.
EM_JS(int, fake_last, (const char* name, int i), {
    const n = UTF8ToString(name);
    const found = mjFake.calls.filter((c) => c[0] === n).pop();
    return found ? Number(found[i + 1]) : -1;
});
EM_JS(int, fake_title_is, (const char* title), {
    return document.title === UTF8ToString(title) ? 1 : 0;
});
// Whether gauge i (in the order the page was asked to make them) is named so.
EM_JS(int, fake_gauge_named, (int i, const char* name), {
    const made = mjFake.calls.filter((c) => c[0] === 'makeGauge')[i];
    return made && made[1] === UTF8ToString(name) ? 1 : 0;
});
// 1: the page's default kept from the key; 0: left to it; -1: no one listens.
EM_JS(int, fake_key, (const char* code, int shift, int ctrl, int alt, int meta), {
    const r = mjFake.keyDown(UTF8ToString(code), shift !== 0, ctrl !== 0, alt !== 0, meta !== 0);
    return r === 'none' ? -1 : (r ? 1 : 0);
});
EM_JS(void, fake_run_soon, (), { mjFake.runSoon(); });
EM_JS(void, fake_timers_left, (int n), { mjFake.timersLeft = n; });
// How many boxes show on the page, and whether the top one is an error box.
EM_JS(int, fake_boxes, (), { return mjFake.boxes.length; });
EM_JS(int, fake_top_box_is_error, (), { return mjFake.boxes[mjFake.boxes.length - 1] ? 1 : 0; });
// The top box's button pressed.
EM_JS(void, fake_press_box_button, (), { mjFake.dismissBox(); });
// clang-format on

namespace mj::web {
namespace {

// ------------------------------------------------------------------------------------------
// The key table.

struct KeyRow {
    const char* code;
    Word key;
    friend void PrintTo(const KeyRow& row, std::ostream* out) { *out << '"' << row.code << '"'; }
};

class KeyTable : public testing::TestWithParam<KeyRow> {};

TEST_P(KeyTable, GivesTheKeysVirtualKey) {
    EXPECT_EQ(VirtualKeyOfCode(GetParam().code), GetParam().key) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, KeyTable,
    testing::Values(
        // The five the rules look at, and the keys a box takes.
        KeyRow{"ArrowLeft", vk::Left}, KeyRow{"ArrowUp", vk::Up}, KeyRow{"ArrowRight", vk::Right},
        KeyRow{"ArrowDown", vk::Down}, KeyRow{"Space", vk::Space}, KeyRow{"Enter", vk::Return},
        KeyRow{"NumpadEnter", vk::Return}, KeyRow{"Escape", vk::Escape}, KeyRow{"Tab", vk::Tab},
        // Both sides of a modifier are one key.
        KeyRow{"ShiftLeft", vk::Shift}, KeyRow{"ShiftRight", vk::Shift},
        KeyRow{"ControlRight", vk::Control}, KeyRow{"AltLeft", vk::Menu},
        KeyRow{"AltRight", vk::Menu}, KeyRow{"MetaLeft", vk::LWin}, KeyRow{"OSRight", vk::RWin},
        // Letters, digits, the number pad and the function keys by their place.
        KeyRow{"KeyA", vk::Letter('A')}, KeyRow{"KeyZ", vk::Letter('Z')},
        KeyRow{"Digit0", vk::Digit(0)}, KeyRow{"Digit9", vk::Digit(9)},
        KeyRow{"Numpad0", vk::Numpad(0)}, KeyRow{"Numpad9", vk::Numpad(9)}, KeyRow{"F1", vk::F(1)},
        KeyRow{"F10", vk::F(10)}, KeyRow{"F24", vk::F(24)}, KeyRow{"NumpadDecimal", vk::Decimal},
        KeyRow{"NumpadComma", vk::Decimal}, KeyRow{"NumpadClear", vk::Clear},
        KeyRow{"PageUp", vk::Prior}, KeyRow{"PageDown", vk::Next},
        KeyRow{"PrintScreen", vk::Snapshot}, KeyRow{"ContextMenu", vk::Apps},
        KeyRow{"Backquote", vk::OemTilde}, KeyRow{"Equal", vk::OemPlus},
        KeyRow{"IntlBackslash", vk::Oem102}, KeyRow{"Quote", vk::OemQuote},
        // What is near a name but none, and the keys no table has.
        KeyRow{"Keya", vk::Unknown}, KeyRow{"Key", vk::Unknown}, KeyRow{"KeyAB", vk::Unknown},
        KeyRow{"Digit", vk::Unknown}, KeyRow{"Digit10", vk::Unknown},
        KeyRow{"NumpadX", vk::Unknown}, KeyRow{"F0", vk::Unknown}, KeyRow{"F25", vk::Unknown},
        KeyRow{"F1a", vk::Unknown}, KeyRow{"F", vk::Unknown}, KeyRow{"", vk::Unknown},
        KeyRow{"Unidentified", vk::Unknown}, KeyRow{"Fn", vk::Unknown},
        KeyRow{"enter", vk::Unknown}, KeyRow{"AudioVolumeUp", vk::Unknown}));

// ------------------------------------------------------------------------------------------
// The start and the page's events, on the fake page.

class Page : public testing::Test {
protected:
    // The client area smaller than the scene: both bars show.
    static constexpr int ClientWidth = 300;
    static constexpr int ClientHeight = 200;

    void SetUp() override { Start(); }
    // A new game on a new page.
    void Start() {
        ForgetPageWindow();
        fake_reset(ClientWidth, ClientHeight);
        ASSERT_EQ(RunInPage(), 0);
        ASSERT_NE(PageWindow(), nullptr);
        // The end would end the test program.
        PageWindow()->AfterClose = [](void*) { ++ended; };
        ended = 0;
    }
    void TearDown() override { ForgetPageWindow(); }

    SceneWindow& Scene() { return PageWindow()->Scene(); }
    int FigureLeft() { return Scene().Form().Image2.Left(); }

    // The beam's timer is one the page no longer has: the error box.
    void ShowErrorBox() {
        ASSERT_EQ(fake_key("Space", 0, 0, 0, 0), 1);
        ASSERT_EQ(Scene().BoxesShowing(), 1);
        ASSERT_EQ(fake_boxes(), 1);
        ASSERT_EQ(fake_top_box_is_error(), 1);
    }
    // The last life and the figure's front in the monster's strike zone: a key-down loses.
    void ShowLostMessage() {
        TForm1& form = Scene().Form();
        form.ProgressBar1.SetPosition(1);
        form.Image4.SetLeft(200);
        form.Image2.SetLeft(146);
        ASSERT_NE(fake_key("KeyA", 0, 0, 0, 0), -1);
        ASSERT_EQ(Scene().BoxesShowing(), 1);
        ASSERT_EQ(fake_boxes(), 1);
        ASSERT_EQ(fake_top_box_is_error(), 0);
    }
    // The patrol's timer, the one the start runs.
    static int Patrol() { return fake_last("startTimer", 0); }

    // How often the window ran what follows its close.
    static inline int ended = 0;
};

TEST_F(Page, StartMakesTheWindowNamesTheTabAndWaitsForThePage) {
    // The window in the layout's place, with every picture the window loads handed over
    // before, the first paint asked for and not yet done: the page paints once it is back.
    EXPECT_EQ(fake_count("makeWindow"), 1);
    EXPECT_EQ(fake_last("makeWindow", 1), 185);
    EXPECT_EQ(fake_last("makeWindow", 2), 113);
    EXPECT_EQ(fake_last("makeWindow", 3), 731);
    EXPECT_EQ(fake_last("makeWindow", 4), 641);
    EXPECT_EQ(fake_count("placeBars"), 1);
    EXPECT_EQ(fake_count("soon"), 1);
    EXPECT_EQ(fake_count("beginPaint"), 0);
    fake_run_soon();
    EXPECT_EQ(fake_count("beginPaint"), 1);
    EXPECT_EQ(fake_count("endPaint"), 1);
    // The patrol's timer runs at its interval.
    EXPECT_EQ(fake_count("startTimer"), 1);
    EXPECT_EQ(fake_last("startTimer", 1), 200);
    EXPECT_EQ(fake_title_is(Scene().Title().c_str()), 1);
    EXPECT_FALSE(Scene().Title().empty());
    // Each gauge named as its label shows it, for a screen reader.
    EXPECT_EQ(fake_gauge_named(0, "Leben"), 1);
    EXPECT_EQ(fake_gauge_named(1, "Munition"), 1);
    EXPECT_EQ(fake_gauge_named(2, "Score"), 1);
}

// Every key reaches the window; the browser keeps its default for all but those that would
// scroll the page, move the focus out of the game or open its menu, and keeps it for those
// too with Ctrl or Meta held.
TEST_F(Page, KeysReachTheWindowAndThePageKeepsOnlyWhatWouldLeaveTheGame) {
    const struct {
        const char* code;
        bool ctrl, meta, kept;
    } keys[] = {
        {"ArrowLeft", false, false, true},     {"ArrowUp", false, false, true},
        {"ArrowRight", false, false, true},    {"ArrowDown", false, false, true},
        {"Space", false, false, true},         {"PageUp", false, false, true},
        {"PageDown", false, false, true},      {"Home", false, false, true},
        {"End", false, false, true},           {"Tab", false, false, true},
        {"AltLeft", false, false, true},       {"AltRight", false, false, true},
        {"F10", false, false, true},           {"F5", false, false, false},
        {"F11", false, false, false},          {"F12", false, false, false},
        {"KeyA", false, false, false},         {"Enter", false, false, false},
        {"Unidentified", false, false, false}, {"ArrowDown", true, false, false},
        {"Space", true, false, false},         {"Tab", true, false, false},
        {"Equal", true, false, false},         {"KeyF", false, true, false},
        {"ArrowRight", false, true, false},    {"ControlLeft", true, false, false},
        {"MetaLeft", false, true, false},
    };
    fake_timers_left(100); // the beam's, for every space bar
    for (const auto& k : keys) {
        SCOPED_TRACE(std::string(k.code) + (k.ctrl ? " with Ctrl" : "") +
                     (k.meta ? " with Meta" : ""));
        EXPECT_EQ(fake_key(k.code, 0, k.ctrl, 0, k.meta), k.kept ? 1 : 0);
    }
    // Held or not, the arrow reaches the rules.
    for (const bool ctrl : {false, true}) {
        const int figureLeft = Scene().Form().Image2.Left();
        fake_key("ArrowRight", 0, ctrl, 0, 0);
        EXPECT_GT(Scene().Form().Image2.Left(), figureLeft);
    }
}

// A touch screen's on-screen keys come by their virtual-key code and are decided as the
// keyboard's: the same step, the box's keys the box's, nothing once the window has closed.
TEST_F(Page, AnOnScreenKeyIsTheKeyboardsKey) {
    const struct {
        int vk;
        const char* code;
    } keys[] = {
        {37, "ArrowLeft"}, {38, "ArrowUp"}, {39, "ArrowRight"}, {40, "ArrowDown"}, {32, "Space"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.code);
        Start();
        fake_key(k.code, 0, 0, 0, 0);
        const auto& keyboard = Scene().Form();
        const int figure[] = {keyboard.Image2.Left(), keyboard.Image2.Top()};
        const int beam[] = {keyboard.Image3.Left(), keyboard.Image3.Width(),
                            keyboard.ProgressBar2.Position()};
        Start();
        mj_key_down(k.vk);
        const auto& touch = Scene().Form();
        EXPECT_EQ(touch.Image2.Left(), figure[0]);
        EXPECT_EQ(touch.Image2.Top(), figure[1]);
        EXPECT_EQ(touch.Image3.Left(), beam[0]);
        EXPECT_EQ(touch.Image3.Width(), beam[1]);
        EXPECT_EQ(touch.ProgressBar2.Position(), beam[2]);
    }
    Start();
    ShowErrorBox();
    const int figureLeft = FigureLeft();
    mj_key_down(39);
    EXPECT_EQ(Scene().BoxesShowing(), 1);
    mj_key_down(32);
    EXPECT_EQ(Scene().BoxesShowing(), 0);
    EXPECT_EQ(fake_boxes(), 0);
    EXPECT_EQ(FigureLeft(), figureLeft);
    mj_close_box();
    ASSERT_TRUE(Scene().Closed());
    mj_key_down(39);
    EXPECT_EQ(FigureLeft(), figureLeft);
}

TEST_F(Page, TicksGoToTheirTimerByTheTablesId) {
    const int monsterLeft = Scene().Form().Image4.Left();
    mj_tick(Patrol() + 1); // no such timer
    EXPECT_EQ(Scene().Form().Image4.Left(), monsterLeft);
    mj_tick(Patrol());
    EXPECT_NE(Scene().Form().Image4.Left(), monsterLeft);
}

TEST_F(Page, TheBoxTakesItsKeysAsTheShellSays) {
    const struct {
        const char* code;
        bool shift;
        bool dismissed;
    } cases[] = {
        {"KeyA", false, false},  {"ArrowRight", false, false}, {"Tab", false, false},
        {"Escape", true, false}, {"Enter", true, false},       {"Escape", false, true},
        {"Enter", false, true},  {"Space", true, true},        {"NumpadEnter", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Start();
        ShowErrorBox();
        const int figureLeft = FigureLeft();
        // Every key under the box is kept from the page's own defaults for its dialog; the
        // page dismisses the box when the scene says so, and reports it.
        EXPECT_EQ(fake_key(c.code, c.shift, 0, 0, 0), 1);
        EXPECT_EQ(fake_count("dismissBox"), c.dismissed ? 1 : 0);
        EXPECT_EQ(Scene().BoxesShowing(), c.dismissed ? 0 : 1);
        EXPECT_EQ(FigureLeft(), figureLeft);
    }
}

// The page reports the box gone as its button goes: the key that comes next is the rules'.
TEST_F(Page, AKeyAfterTheBoxWentByItsButtonReachesTheRules) {
    ShowErrorBox();
    fake_press_box_button();
    const int figureLeft = FigureLeft();
    EXPECT_EQ(fake_key("ArrowRight", 0, 0, 0, 0), 1);
    EXPECT_EQ(Scene().BoxesShowing(), 0);
    EXPECT_GT(FigureLeft(), figureLeft);
}

// The window's close box under either box leaves the window open and brings that box
// forward; once the box has gone, the close box ends the game (the lost message ends it
// itself).
TEST_F(Page, TheCloseBoxUnderABoxBringsItForward) {
    for (const bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "the lost message" : "the error box");
        Start();
        if (lost) {
            ShowLostMessage();
        } else {
            ShowErrorBox();
        }
        const int figureLeft = FigureLeft();
        mj_close_box();
        EXPECT_EQ(fake_count("bringBoxForward"), 1);
        EXPECT_EQ(fake_last("bringBoxForward", 0), 0);
        EXPECT_EQ(fake_count("end"), 0);
        EXPECT_FALSE(Scene().Closed());
        EXPECT_EQ(Scene().BoxesShowing(), 1);
        EXPECT_EQ(fake_boxes(), 1);
        EXPECT_EQ(fake_key("ArrowRight", 0, 0, 0, 0), 1);
        EXPECT_EQ(FigureLeft(), figureLeft);

        fake_press_box_button();
        EXPECT_EQ(Scene().Closed(), lost);
        mj_close_box();
        EXPECT_TRUE(Scene().Closed());
        EXPECT_EQ(fake_count("end"), 1);
        EXPECT_EQ(fake_count("endTimers"), 1);
        EXPECT_EQ(ended, 0); // after the handler, in a timeout
        EXPECT_EQ(fake_count("bringBoxForward"), 1);
        // A closed window listens to no more keys: the page's are the browser's again.
        EXPECT_EQ(fake_key("ArrowRight", 0, 0, 0, 0), -1);
    }
}

// A patrol's tick that raises while the lost message shows brings the error box over it;
// each box the page reports gone takes the top one: the keys and the close are held back
// until both have gone, and the lost message then ends the game.
TEST_F(Page, AnErrorBoxOverTheLostMessageHoldsEverythingBackUntilBothAreGone) {
    ShowLostMessage();
    Scene().Form().Timer2.OnTimer = [] { throw ELayoutError("the patrol lost its way"); };
    mj_tick(Patrol());
    ASSERT_EQ(fake_boxes(), 2);
    EXPECT_EQ(fake_top_box_is_error(), 1);
    EXPECT_EQ(Scene().BoxesShowing(), 2);
    const int figureLeft = FigureLeft();
    const auto heldBack = [&](int boxes) {
        EXPECT_EQ(fake_key("ArrowRight", 0, 0, 0, 0), 1);
        mj_key_down(39);
        EXPECT_EQ(FigureLeft(), figureLeft);
        const int forward = fake_count("bringBoxForward");
        mj_close_box();
        EXPECT_EQ(fake_count("bringBoxForward"), forward + 1);
        EXPECT_EQ(fake_last("bringBoxForward", 0), boxes - 1);
        EXPECT_FALSE(Scene().Closed());
        EXPECT_EQ(Scene().BoxesShowing(), boxes);
        EXPECT_EQ(fake_boxes(), boxes);
    };
    heldBack(2);
    Scene().Form().Timer2.OnTimer = {};
    EXPECT_EQ(fake_key("Escape", 0, 0, 0, 0), 1);
    EXPECT_EQ(fake_count("dismissBox"), 1);
    EXPECT_EQ(fake_top_box_is_error(), 0);
    heldBack(1);
    EXPECT_EQ(fake_count("end"), 0);
    fake_press_box_button();
    EXPECT_TRUE(Scene().Closed());
    EXPECT_EQ(Scene().BoxesShowing(), 0);
    EXPECT_EQ(fake_count("end"), 1);
    EXPECT_EQ(fake_count("endTimers"), 1);
}

TEST_F(Page, ScrollRequestsScrollTheSceneUntilTheWindowCloses) {
    const int page = Scene().Bars().Vertical.Extent;
    ASSERT_TRUE(Scene().Bars().Vertical.Visible);
    ASSERT_TRUE(Scene().Bars().Horizontal.Visible);
    mj_scroll_lines(1, 2);
    EXPECT_EQ(Scene().ScrollY(), 2 * SceneWindow::LineStep);
    EXPECT_EQ(Scene().ScrollX(), 0);
    mj_scroll_pages(1, 1);
    EXPECT_EQ(Scene().ScrollY(), 2 * SceneWindow::LineStep + page);
    mj_scroll_along(0, 30);
    EXPECT_EQ(Scene().ScrollX(), 30);
    mj_scroll_lines(0, -1);
    EXPECT_EQ(Scene().ScrollX(), 30 - SceneWindow::LineStep);

    mj_close_box();
    ASSERT_TRUE(Scene().Closed());
    const int shown = fake_count("showScroll");
    mj_scroll_lines(1, 1);
    mj_scroll_pages(0, 1);
    mj_scroll_along(1, 40);
    mj_wheel(0, SceneWindow::WheelNotch, 0, 0, 0);
    EXPECT_EQ(Scene().ScrollX(), 30 - SceneWindow::LineStep);
    EXPECT_EQ(Scene().ScrollY(), 2 * SceneWindow::LineStep + page);
    EXPECT_EQ(fake_count("showScroll"), shown);
}

// The page hands the wheel's turn over as it comes; which way and how far it scrolls is the
// shared rule's: a turn with a vertical part scrolls vertically, three lines a notch, Shift
// or Ctrl a page.
TEST_F(Page, TheWheelScrollsAsTheSharedRuleSays) {
    const int lines = static_cast<int>(DefaultWheelLines) * SceneWindow::LineStep;
    const int pageX = Scene().Bars().Horizontal.Extent;
    const int pageY = Scene().Bars().Vertical.Extent;
    const int notch = SceneWindow::WheelNotch;
    const struct {
        const char* what;
        int dx, dy, shift, ctrl, alt;
        int x, y;
    } turns[] = {
        {"down", 0, notch, 0, 0, 0, 0, lines},
        {"up", 0, -notch, 0, 0, 0, 0, -lines},
        {"sideways", notch, 0, 0, 0, 0, lines, 0},
        {"aslant", notch, notch, 0, 0, 0, 0, lines},
        {"down with Shift", 0, notch, 1, 0, 0, 0, pageY},
        {"down with Ctrl", 0, notch, 0, 1, 0, 0, pageY},
        {"sideways with Shift", notch, 0, 1, 0, 0, pageX, 0},
        {"down with Alt", 0, notch, 0, 0, 1, 0, lines},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.what);
        Start();
        // A notch in, so that a turn either way shows.
        Scene().ScrollTo(lines, lines);
        const int x = Scene().ScrollX();
        const int y = Scene().ScrollY();
        mj_wheel(t.dx, t.dy, t.shift, t.ctrl, t.alt);
        EXPECT_EQ(Scene().ScrollX() - x, t.x);
        EXPECT_EQ(Scene().ScrollY() - y, t.y);
    }
}

} // namespace
} // namespace mj::web
