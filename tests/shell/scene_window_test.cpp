// The scene's window as every window system shows it, over a window system that only
// writes down what it was asked to do: start-up, repaints, painting, scrolling, the
// scroll bars, and the dialogue with the system's events: keys, ticks, close requests,
// the boxes and the handlers' errors.

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/density.h"
#include "shell/headless_system.h"
#include "shell/scene_window.h"
#include "tests/game/fixture.h"

namespace {

using mj::Extent;
using mj::KeyOutcome;
using mj::SceneWindow;
using mj::ScrollDirection;
using mj::TRect;

// Appended piece by piece: MinGW's GCC 12 sees an overlap that is none in "x" + a string.
std::string Str(const TRect& r) {
    std::string s = "(";
    for (const auto& [value, after] : {std::pair{r.Left, ","}, std::pair{r.Top, " "},
                                       std::pair{r.Width, "x"}, std::pair{r.Height, ")"}}) {
        s += std::to_string(value);
        s += after;
    }
    return s;
}

std::string Str(const mj::ScrollAxis& a) {
    return std::to_string(a.Range) + "/" + std::to_string(a.Extent) +
           (a.Visible ? " shown" : " hidden");
}

class FakeSystem final : public mj::WindowSystem {
public:
    int dpi = 96;
    int lineHeight = 13; // of the scene font, at whatever height it is made
    Extent client{400, 300};
    std::vector<std::string> calls;

    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    int ScreenDotsPerInch() override {
        calls.push_back("dpi");
        return dpi;
    }
    void SetSceneFontHeight(int pixels) override {
        calls.push_back("font " + std::to_string(pixels));
    }
    // Six pixels a character, so a label's width tells which text was measured.
    Extent MeasureText(const std::string& text) override {
        calls.push_back("measure " + text);
        return {6 * static_cast<int>(text.size()), lineHeight};
    }
    // Not the stored sizes, so that a picture sized to its picture shows.
    Extent LoadPicture(const mj::TImage& image) override {
        calls.push_back("picture " + image.Picture());
        static const std::map<std::string, Extent> sizes = {{"background.bmp", {900, 600}},
                                                            {"figure.bmp", {70, 110}},
                                                            {"flame.bmp", {70, 9}},
                                                            {"monster.bmp", {100, 180}}};
        return sizes.at(image.Picture());
    }
    void MakeGauge(const mj::TProgressBar& bar) override {
        calls.push_back("gauge " + bar.Name() + " " + Str(bar.BoundsRect()) + " at " +
                        std::to_string(bar.Position()));
    }
    void MoveGauge(const mj::TProgressBar& bar, const TRect& bounds) override {
        calls.push_back("move " + bar.Name() + " " + Str(bounds));
    }
    void SetGaugePosition(const mj::TProgressBar& bar, int position) override {
        calls.push_back("set " + bar.Name() + " " + std::to_string(position));
    }
    void Repaint(const TRect& area) override { calls.push_back("repaint " + Str(area)); }
    void RepaintAll() override { calls.push_back("repaint all"); }
    void FillWithFace(const TRect& area) override { calls.push_back("face " + Str(area)); }
    void DrawPicture(const mj::TImage& image, int left, int top, int width, int height,
                     const TRect& dirty) override {
        calls.push_back("draw " + image.Picture() + " " + Str({left, top, width, height}) + " in " +
                        Str(dirty));
    }
    void WriteCaption(const TRect& bounds, const std::string& caption) override {
        calls.push_back("write " + caption + " " + Str(bounds));
    }
    Extent ClientSizeWithoutBars() override { return client; }
    Extent bar = {10, 12};
    Extent ScrollBarThickness() override { return bar; }
    void PlaceScrollBars(const mj::ScrollState& bars, int x, int y) override {
        calls.push_back("bars " + Str(bars.Horizontal) + ", " + Str(bars.Vertical) + " at " +
                        std::to_string(x) + "," + std::to_string(y));
    }
    void ShowScrollPosition(int x, int y) override {
        calls.push_back("boxes at " + std::to_string(x) + "," + std::to_string(y));
    }
    // A desktop's box waits in its modal loop (`whileBox` is what the loop does meanwhile);
    // when `boxReturnsToLoop`, the box stays up until the test dismisses it, as a page's.
    bool boxReturnsToLoop = false;
    bool boxFails = false;
    std::function<void()> whileBox;
    mj::BoxShown ShowBox(const mj::Box& box) override {
        calls.push_back(std::string(box.Symbol == mj::Box::Icon::Error ? "error " : "lost ") +
                        box.Title + ": " + box.Text);
        if (boxFails) {
            return mj::BoxShown::Failed;
        }
        if (boxReturnsToLoop) {
            return mj::BoxShown::Showing;
        }
        if (whileBox) {
            whileBox();
        }
        return mj::BoxShown::Dismissed;
    }
    void BringBoxForward() override { calls.push_back("box forward"); }
    void Close() override { calls.push_back("close"); }

    // The system's timers, by the table's ids, as every headless one keeps them.
    mj::TimersThatRunOut timers;
    bool StartTimer(int id, int milliseconds) override {
        return timers.StartTimer(id, milliseconds);
    }
    void StopTimer(int id) override { timers.StopTimer(id); }
    int IdOf(int interval) const { return timers.IdOf(interval); }
    ~FakeSystem() { EXPECT_EQ(timers.Misuses(), std::vector<std::string>{}); }
};

// A window as a window system opens it: the scene made and sized, the bars placed once the
// window has its size. Timer2's ticks never come unless a test gives them.
struct Window {
    FakeSystem system;
    std::unique_ptr<SceneWindow> scene;

    explicit Window(std::function<void(FakeSystem&)> setUp = {}) {
        if (setUp) {
            setUp(system);
        }
        scene = std::make_unique<SceneWindow>(mj::test::StartLayout(), system, "monsterjagd");
        scene->UpdateScrollBars();
    }
    mj::TForm1& Form() { return scene->Form(); }
    // Timer2's system timer ticks n times.
    void Patrol(int n) {
        for (int i = 0; i < n; ++i) {
            scene->Tick(system.IdOf(200));
        }
    }
    // Lives 1 and the figure's front in the monster's strike zone: the next key-down loses.
    void OneKeyFromLosing() {
        Form().ProgressBar1.SetPosition(1);
        Form().Image4.SetLeft(200);
        Form().Image3.SetWidth(0);
        Form().Image2.SetLeft(146); // front 216 lies in the strike zone 210..280
        system.Take();
    }
};

struct StartCase {
    const char* what;
    int dpi, lineHeight;
    std::vector<std::string> calls;
};

// Pictures take their pictures' sizes first; the density scales the font and then, by
// the text height the font turns out to have, every element; the labels then measure
// their captions in that font; the gauges are made where their bars ended up.
TEST(SceneWindow, StartsUpInTheOrderTheSizesDependOn) {
    const auto scaled = [](TRect r) { return Str(mj::ScaleBounds(r, 16, 13)); };
    const std::vector<std::string> pictures = {"picture background.bmp", "picture figure.bmp",
                                               "picture flame.bmp", "picture monster.bmp"};
    const auto with = [&](std::vector<std::string> rest) {
        std::vector<std::string> all = pictures;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    const std::vector<std::string> labels = {"measure Leben", "measure Munition", "measure Score"};
    const std::vector<StartCase> cases = {
        {"the design density", 96, 13,
         with({"dpi", "font 11", "measure Leben", "measure Munition", "measure Score",
               "gauge ProgressBar1 (40,16 41x17) at 4", "gauge ProgressBar2 (264,16 150x17) at 10",
               "gauge ProgressBar3 (96,680 905x17) at 0"})},
        // 11 x 120 / 96 = 13.75.
        {"denser, the text as high as stored", 120, 13,
         with({"dpi", "font 14", "measure 0", "measure Leben", "measure Munition", "measure Score",
               "gauge ProgressBar1 (40,16 41x17) at 4", "gauge ProgressBar2 (264,16 150x17) at 10",
               "gauge ProgressBar3 (96,680 905x17) at 0"})},
        {"denser, the text higher", 120, 16,
         with({"dpi", "font 14", "measure 0", "measure Leben", "measure Munition", "measure Score",
               "gauge ProgressBar1 " + scaled({40, 16, 41, 17}) + " at 4",
               "gauge ProgressBar2 " + scaled({264, 16, 150, 17}) + " at 10",
               "gauge ProgressBar3 " + scaled({96, 680, 905, 17}) + " at 0"})},
        // 11 x 72 / 96 = 8.25.
        {"sparser", 72, 10, with({"dpi", "font 8", "measure 0"})},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        Window w([&](FakeSystem& s) {
            s.dpi = c.dpi;
            s.lineHeight = c.lineHeight;
        });
        std::vector<std::string> calls = w.system.calls;
        calls.resize(std::min(calls.size(), c.calls.size()));
        EXPECT_EQ(calls, c.calls);
        const int num = c.lineHeight;
        mj::TForm1& f = w.Form();
        // The picture's size, then scaled; a picture not sized to its picture keeps its bounds.
        EXPECT_EQ(Str(f.Image1.BoundsRect()), Str(mj::ScaleBounds({40, 48, 900, 600}, num, 13)));
        EXPECT_EQ(Str(f.Image3.BoundsRect()), Str(mj::ScaleBounds({67, 344, 13, 9}, num, 13)));
        // Placed where the scaling put them, sized to the text in the font made last.
        const TRect label = mj::ScaleBounds({264, 0, 40, 13}, num, 13);
        EXPECT_EQ(Str(f.Label2.BoundsRect()), Str({label.Left, label.Top, 6 * 8, c.lineHeight}));
    }
}

// Once started, the window hears of every change: what moved is repainted where it was and
// where it is, a gauge is the window system's to move and set, and the bars follow ranges.
TEST(SceneWindow, ElementChangesBecomeRepaintsOrGaugeCalls) {
    Window w;
    mj::TForm1& f = w.Form();
    w.system.Take();
    f.Image2.SetLeft(20);
    EXPECT_EQ(w.system.Take(),
              (std::vector<std::string>{"repaint (10,320 70x110)", "repaint (20,320 70x110)"}));
    f.Image4.SetLeft(1000); // past the score gauge: the horizontal range grows
    EXPECT_EQ(w.system.Take(),
              (std::vector<std::string>{"repaint (440,120 100x180)", "repaint (1000,120 100x180)",
                                        "bars 1100/390 shown, 697/288 shown at 0,0"}));
    f.ProgressBar2.SetPosition(6);
    EXPECT_EQ(w.system.Take(), (std::vector<std::string>{"set ProgressBar2 6"}));
    f.ProgressBar1.SetLeft(50);
    EXPECT_EQ(w.system.Take(),
              (std::vector<std::string>{"move ProgressBar1 (50,16 41x17)", "set ProgressBar1 4"}));
    // Content scrolling as one: the gauges move, nothing else is repainted on its own, and
    // the whole client area once it has moved.
    w.scene->ScrollTo(8, 16);
    EXPECT_EQ(w.system.Take(),
              (std::vector<std::string>{"move ProgressBar1 (42,0 41x17)", "set ProgressBar1 4",
                                        "move ProgressBar2 (256,0 150x17)", "set ProgressBar2 6",
                                        "move ProgressBar3 (88,664 905x17)", "set ProgressBar3 0",
                                        "boxes at 8,16", "repaint all"}));
}

// Bottom to top in the layout's order, each picture at its natural size from its top-left
// corner and no further than its element; the gauges are not the scene's to paint.
TEST(SceneWindow, PaintsWhatMeetsTheDirtyAreaInLayoutOrder) {
    Window w;
    mj::TForm1& f = w.Form();
    w.system.Take();
    w.scene->Paint({0, 0, 100, 60});
    EXPECT_EQ(w.system.Take(),
              (std::vector<std::string>{"face (0,0 100x60)",
                                        "draw background.bmp (40,48 900x600) in (0,0 100x60)",
                                        "face (40,0 30x13)", "write Leben (40,0 30x13)"}));
    f.Image1.SetBounds({40, 48, 1000, 50}); // wider than its picture, lower
    f.Image2.SetBounds({10, 320, 76, 121});
    w.system.Take();
    w.scene->Paint({60, 340, 10, 10});
    EXPECT_EQ(w.system.Take(),
              (std::vector<std::string>{"face (60,340 10x10)",
                                        "draw figure.bmp (10,320 70x110) in (60,340 10x10)",
                                        "draw flame.bmp (67,344 13x9) in (60,340 10x10)"}));
    // A beam of no width, and an area that only touches an element, draw nothing of it.
    f.Image3.SetWidth(0);
    w.system.Take();
    w.scene->Paint({86, 300, 5, 20});
    EXPECT_EQ(w.system.Take(), (std::vector<std::string>{"face (86,300 5x20)"}));
    w.scene->Paint({264, 16, 150, 17}); // the ammunition gauge's bounds alone
    EXPECT_EQ(w.system.Take(), (std::vector<std::string>{"face (264,16 150x17)"}));
}

// The content is 1001 x 697; a 400 x 300 client with bars 10 and 12 thick leaves 390 x 288.
TEST(SceneWindow, ScrollsWithinTheRangesByLinesAndPages) {
    Window w;
    mj::TForm1& f = w.Form();
    EXPECT_EQ(w.system.calls.back(), "bars 1001/390 shown, 697/288 shown at 0,0");
    w.scene->ScrollTo(100000, -5);
    EXPECT_EQ(w.scene->ScrollX(), 1001 - 390);
    EXPECT_EQ(w.scene->ScrollY(), 0);
    EXPECT_EQ(f.Image4.Left(), 440 - 611);
    w.scene->ScrollTo(0, 0);
    w.scene->ScrollByLines(ScrollDirection::Vertical, 1);
    EXPECT_EQ(w.scene->ScrollY(), 8);
    w.scene->ScrollByLines(ScrollDirection::Vertical, -2);
    EXPECT_EQ(w.scene->ScrollY(), 0);
    w.scene->ScrollByPages(ScrollDirection::Horizontal, 1);
    EXPECT_EQ(w.scene->ScrollX(), 390);
    w.scene->ScrollByPages(ScrollDirection::Horizontal, 1);
    EXPECT_EQ(w.scene->ScrollX(), 611);
    w.scene->ScrollAlong(ScrollDirection::Vertical, 1000);
    EXPECT_EQ(w.scene->ScrollY(), 697 - 288);
    EXPECT_EQ(Str(f.ProgressBar3.BoundsRect()), Str({96 - 611, 680 - 409, 905, 17}));
    // Back at the origin the stored layout is back.
    w.scene->ScrollTo(0, 0);
    EXPECT_EQ(Str(f.Image4.BoundsRect()), "(440,120 100x180)");
}

struct WheelCase {
    const char* what;
    std::vector<int> turns; // positive towards the end
    unsigned lines;
    bool pageWise;
    int moved;
};

// As a Qt scroll bar takes the wheel, and the Windows build after it: a notch is the
// system's lines of 8 pixels, at most a page (288 here, from 120 of 409); with Ctrl or
// Shift a page, and never before the start.
TEST(SceneWindow, TheWheelScrollsLinesAPageAtMostAndKeepsFractions) {
    const std::vector<WheelCase> cases = {
        {"a notch: three lines", {120}, 3, false, 24},
        {"a notch back", {-120}, 3, false, -24},
        {"half a notch: half of it", {60}, 3, false, 12},
        // 7/120 of a notch of one line is 0.47 pixels: ten of them are 4.
        {"a fine wheel's turns add up", std::vector<int>(10, 7), 1, false, 4},
        // Without the turn back, 0.93 - 0.47 + 0.93 would come to a pixel.
        {"turning back drops what the other way left", {7, 7, -7, 7, 7}, 1, false, 0},
        {"no more than a page", {120}, 100, false, 288},
        {"page-wise: a page a notch", {120}, 3, true, 288},
        {"page-wise: half a page for half a notch back", {-60}, 3, true, -120},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w.scene->ScrollAlong(ScrollDirection::Vertical, 120);
        for (int turn : c.turns) {
            w.scene->TurnWheel(ScrollDirection::Vertical, turn, c.lines, c.pageWise);
        }
        EXPECT_EQ(w.scene->ScrollY(), 120 + c.moved);
    }
    // Where no bar shows, the wheel scrolls nothing.
    Window wide([](FakeSystem& s) { s.client = {2000, 300}; });
    wide.scene->TurnWheel(ScrollDirection::Horizontal, 120, 3, false);
    EXPECT_EQ(wide.scene->ScrollX(), 0);
}

// The bars are placed again only when a range, the window's size or the bars' thickness
// changed; a window grown past the content takes the scroll back.
TEST(SceneWindow, BarsArePlacedOnlyForNewRangesSizesOrThicknessAndPullTheContentBack) {
    Window w;
    mj::TForm1& f = w.Form();
    w.system.Take();
    w.scene->UpdateScrollBars();
    f.Image2.SetLeft(20); // moves within the ranges
    EXPECT_EQ(w.system.Take(),
              (std::vector<std::string>{"repaint (10,320 70x110)", "repaint (20,320 70x110)"}));
    w.system.client = {1011, 300};
    w.scene->UpdateScrollBars();
    EXPECT_EQ(w.system.Take(),
              (std::vector<std::string>{"bars 1001/1001 hidden, 697/300 shown at 0,0"}));
    // Thicker bars in a client area of the same size: the vertical one takes room the
    // content needs across.
    w.system.bar = {16, 16};
    w.scene->UpdateScrollBars();
    EXPECT_EQ(w.system.Take(),
              (std::vector<std::string>{"bars 1001/995 shown, 697/284 shown at 0,0"}));
    w.system.bar = {10, 12};

    w.system.client = {400, 300};
    w.scene->UpdateScrollBars();
    w.scene->ScrollTo(40, 30);
    w.system.Take();
    w.system.client = {1200, 900};
    w.scene->UpdateScrollBars();
    EXPECT_EQ(w.scene->ScrollX(), 0);
    EXPECT_EQ(w.scene->ScrollY(), 0);
    EXPECT_EQ(Str(f.Image4.BoundsRect()), "(440,120 100x180)");
    const std::vector<std::string> calls = w.system.Take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "bars 1001/1200 hidden, 697/900 hidden at 0,0");
    EXPECT_EQ(calls[calls.size() - 2], "boxes at 0,0");
    EXPECT_EQ(calls.back(), "repaint all");
}

// An exception ends the handler and becomes the error box with the rules' reason and the
// application's title; the game goes on.
TEST(SceneWindow, HandlersErrorsBecomeTheErrorBoxAndPlayGoesOn) {
    Window w;
    mj::TForm1& f = w.Form();
    w.system.Take();
    w.system.timers.limit = 0;
    EXPECT_EQ(w.scene->KeyDown(mj::vk::Space, {}), KeyOutcome::ToTheRules); // fire
    EXPECT_EQ(w.system.calls.back(), "error monsterjagd: Nicht genügend Timer verfügbar.");
    EXPECT_TRUE(f.Timer1.Stuck());
    EXPECT_EQ(f.Image3.Width(), 13); // the handler ended before widening the beam
    EXPECT_EQ(w.scene->BoxesShowing(), 0);
    w.system.Take();
    EXPECT_EQ(w.scene->KeyDown(mj::vk::Right, {}), KeyOutcome::ToTheRules);
    EXPECT_EQ(f.Image2.Left(), 20);
    for (const std::string& call : w.system.calls) {
        EXPECT_EQ(call.rfind("error", 0), std::string::npos) << call;
    }
}

TEST(SceneWindow, TabAloneOrWithShiftIsTheFocusesAndNeverReachesTheRules) {
    struct Case {
        mj::TShiftState held;
        bool reaches;
    };
    for (const Case c : {Case{{}, false}, Case{{true, false, false}, false},
                         Case{{false, true, false}, true}, Case{{false, false, true}, true}}) {
        Window w;
        SCOPED_TRACE(testing::Message() << "shift " << c.held.Shift << " ctrl " << c.held.Ctrl
                                        << " alt " << c.held.Alt);
        EXPECT_EQ(w.scene->KeyDown(mj::vk::Tab, c.held),
                  c.reaches ? KeyOutcome::ToTheRules : KeyOutcome::LeftToSystem);
        // Every key that reaches the rules pins the beam to the muzzle.
        EXPECT_EQ(w.Form().Image3.Left(), c.reaches ? 80 : 67);
    }
}

// Under a box every key is the box's to judge, and none reaches the rules.
TEST(SceneWindow, UnderABoxAKeyComesToWhatTheBoxMakesOfIt) {
    struct Case {
        mj::Word key;
        mj::TShiftState held;
        KeyOutcome outcome;
    };
    Window w;
    w.system.boxReturnsToLoop = true;
    w.system.timers.limit = 0;
    w.scene->KeyDown(mj::vk::Space, {}); // the error box
    ASSERT_EQ(w.scene->BoxesShowing(), 1);
    for (const Case c : {Case{mj::vk::Return, {}, KeyOutcome::DismissesBox},
                         Case{mj::vk::Escape, {}, KeyOutcome::DismissesBox},
                         Case{mj::vk::Space, {true, false, false}, KeyOutcome::DismissesBox},
                         Case{mj::vk::Return, {false, true, false}, KeyOutcome::KeptByBox},
                         Case{mj::vk::Tab, {}, KeyOutcome::KeptByBox},
                         Case{mj::vk::Space, {false, false, true}, KeyOutcome::LeftToSystem},
                         Case{mj::vk::Right, {}, KeyOutcome::LeftToSystem}}) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        EXPECT_EQ(w.scene->KeyDown(c.key, c.held), c.outcome);
    }
    EXPECT_EQ(w.Form().Image2.Left(), 10);
    EXPECT_EQ(w.scene->BoxesShowing(), 1); // the system dismisses it, and says so
}

// A desktop waits for the player in its modal loop: the ticks go on under the box, and the
// key-down goes on to close the window once the box is gone.
TEST(SceneWindow, TheLostBoxWaitsInAModalLoopWithTheTicksGoingOn) {
    Window w;
    w.OneKeyFromLosing();
    int monsterUnderTheBox = 0;
    KeyOutcome keyUnderTheBox = KeyOutcome::ToTheRules;
    bool closedUnderTheBox = true;
    w.system.whileBox = [&] {
        EXPECT_EQ(w.scene->BoxesShowing(), 1);
        w.Patrol(2);
        monsterUnderTheBox = w.Form().Image4.Left();
        keyUnderTheBox = w.scene->KeyDown(mj::vk::Right, {});
        closedUnderTheBox = w.scene->CloseRequested();
    };
    EXPECT_EQ(w.scene->KeyDown('A', {}), KeyOutcome::ToTheRules);
    EXPECT_EQ(monsterUnderTheBox, 190);
    EXPECT_EQ(keyUnderTheBox, KeyOutcome::LeftToSystem);
    EXPECT_FALSE(closedUnderTheBox);
    const std::vector<std::string> calls = w.system.Take();
    const auto box =
        std::find(calls.begin(), calls.end(), "lost monsterjagd: -------------Verloren-----------");
    ASSERT_NE(box, calls.end());
    const auto forward = std::find(box, calls.end(), "box forward");
    ASSERT_NE(forward, calls.end());
    EXPECT_NE(std::find(forward, calls.end(), "close"), calls.end());
    EXPECT_TRUE(w.scene->Closed());
    EXPECT_EQ(w.scene->BoxesShowing(), 0);
}

// A page returns to its event loop under the box; the key-down goes on from the box when
// the player dismisses it. Meanwhile the ticks go on, keys and close requests are the box's,
// and after the window has closed nothing reaches the rules any more, and the scene asks the
// system for nothing.
TEST(SceneWindow, TheLostBoxLeftToTheEventLoopResumesTheKeyDownWhenDismissed) {
    Window w;
    w.system.boxReturnsToLoop = true;
    w.OneKeyFromLosing();
    EXPECT_EQ(w.scene->KeyDown('A', {}), KeyOutcome::ToTheRules);
    EXPECT_EQ(w.scene->BoxesShowing(), 1);
    EXPECT_EQ(w.system.Take().back(), "lost monsterjagd: -------------Verloren-----------");

    w.Patrol(2);
    EXPECT_EQ(w.Form().Image4.Left(), 190);
    w.system.Take();
    // Another key that would lose again: it must not start a second wait.
    EXPECT_EQ(w.scene->KeyDown('A', {}), KeyOutcome::LeftToSystem);
    EXPECT_EQ(w.scene->KeyDown(mj::vk::Right, {}), KeyOutcome::LeftToSystem);
    EXPECT_EQ(w.Form().Image2.Left(), 146);
    EXPECT_FALSE(w.scene->CloseRequested());
    EXPECT_FALSE(w.scene->Closed());
    EXPECT_EQ(w.system.Take(), std::vector<std::string>{"box forward"});

    w.scene->BoxDismissed();
    EXPECT_EQ(w.scene->BoxesShowing(), 0);
    EXPECT_TRUE(w.scene->Closed());
    // Then the steps after the message: the beam's tip 216 lies in the zone 200..270 of the
    // monster where the ticks left it, so it is sent back to 700, unpainted: the window has
    // gone.
    EXPECT_EQ(w.system.Take(), std::vector<std::string>{"close"});
    EXPECT_EQ(w.Form().Image4.Left(), 700);

    // What the system still hands in before it stops finds a closed window.
    EXPECT_EQ(w.scene->KeyDown(mj::vk::Right, {}), KeyOutcome::LeftToSystem);
    w.Patrol(1);
    EXPECT_EQ(w.Form().Image4.Left(), 700);
    w.scene->BoxDismissed(); // a late dismissal resumes nothing twice
    EXPECT_TRUE(w.scene->CloseRequested());
    w.scene->ScrollTo(100, 100);
    w.scene->UpdateScrollBars();
    w.scene->TurnWheel(ScrollDirection::Vertical, 120, 3, false);
    w.scene->Paint({0, 0, 400, 300});
    EXPECT_TRUE(w.system.calls.empty());
}

TEST(SceneWindow, TheErrorBoxLeftToTheEventLoopHoldsTheKeysUntilDismissed) {
    Window w;
    w.system.boxReturnsToLoop = true;
    w.system.timers.limit = 0;
    EXPECT_EQ(w.scene->KeyDown(mj::vk::Space, {}), KeyOutcome::ToTheRules);
    EXPECT_EQ(w.scene->BoxesShowing(), 1);
    EXPECT_EQ(w.scene->KeyDown(mj::vk::Right, {}), KeyOutcome::LeftToSystem);
    w.scene->BoxDismissed();
    EXPECT_EQ(w.scene->KeyDown(mj::vk::Right, {}), KeyOutcome::ToTheRules);
    EXPECT_EQ(w.Form().Image2.Left(), 20);
    EXPECT_FALSE(w.scene->Closed());
}

// A tick whose handler raises while the lost message shows brings the error box over it.
// Dismissing the error box leaves the lost message showing: the keys and the close are still
// held back, and the lost message still ends the game when it goes.
TEST(SceneWindow, AnErrorBoxOverTheWaitingLostMessageHoldsEverythingBackUntilBothAreGone) {
    for (const bool returnsToLoop : {true, false}) {
        SCOPED_TRACE(returnsToLoop ? "returns to its loop" : "modal");
        Window w;
        w.system.boxReturnsToLoop = returnsToLoop;
        w.OneKeyFromLosing();
        w.Form().Timer2.OnTimer = [] { throw mj::ELayoutError("the patrol lost its way"); };
        std::vector<KeyOutcome> keys;
        std::vector<bool> closes;
        const auto underTheLostMessage = [&] {
            w.Patrol(1); // the error box
            EXPECT_EQ(w.scene->BoxesShowing(), returnsToLoop ? 2 : 1);
            if (returnsToLoop) {
                w.scene->BoxDismissed();
            }
            EXPECT_EQ(w.scene->BoxesShowing(), 1);
            keys.push_back(w.scene->KeyDown('A', {}));
            keys.push_back(w.scene->KeyDown(mj::vk::Right, {}));
            closes.push_back(w.scene->CloseRequested());
        };
        if (!returnsToLoop) {
            w.system.whileBox = [&] {
                // Once: the error box's own modal loop does nothing.
                w.system.whileBox = {};
                underTheLostMessage();
            };
        }
        EXPECT_EQ(w.scene->KeyDown('A', {}), KeyOutcome::ToTheRules);
        if (returnsToLoop) {
            underTheLostMessage();
            EXPECT_FALSE(w.scene->Closed());
            w.scene->BoxDismissed();
        }
        EXPECT_EQ(keys,
                  (std::vector<KeyOutcome>{KeyOutcome::LeftToSystem, KeyOutcome::LeftToSystem}));
        EXPECT_EQ(closes, std::vector<bool>{false});
        EXPECT_EQ(w.Form().Image2.Left(), 146);
        EXPECT_TRUE(w.scene->Closed());
        EXPECT_EQ(w.scene->BoxesShowing(), 0);
        const std::vector<std::string> calls = w.system.Take();
        EXPECT_NE(
            std::find(calls.begin(), calls.end(), "error monsterjagd: the patrol lost its way."),
            calls.end());
        EXPECT_EQ(calls.back(), "close");
    }
}

// The key as the window's key-down event hands it to its handler.
template <class>
struct KeyParameter;
template <class Run, class Sender, class Key, class Held>
struct KeyParameter<std::function<Run(Sender, Key, Held)>> {
    using Type = Key;
};

// The run that waits is the window's alone: the window may go while it waits, the frame
// going with it, and the run holds its own key, the call that started it having returned.
TEST(SceneWindow, AWaitingHandlerHoldsItsOwnKeyAndGoesWithTheWindow) {
    Window w;
    w.system.boxReturnsToLoop = true;
    std::vector<mj::Word> seen;
    w.Form().OnKeyDown = [&seen, &w](mj::TObject*, KeyParameter<mj::TKeyEvent>::Type key,
                                     mj::TShiftState) -> mj::Handling {
        co_await mj::LostMessageDismissed{*w.scene, "wait"};
        seen.push_back(key);
    };
    EXPECT_EQ(w.scene->KeyDown(mj::vk::Down, {}), KeyOutcome::ToTheRules);
    // Calls that reuse the stack the key-down's call left.
    w.Patrol(3);
    w.scene->ScrollTo(5, 5);
    w.scene->BoxDismissed();
    EXPECT_EQ(seen, std::vector<mj::Word>{mj::vk::Down});

    EXPECT_EQ(w.scene->KeyDown(mj::vk::Up, {}), KeyOutcome::ToTheRules);
    EXPECT_EQ(w.scene->BoxesShowing(), 1);
    w.scene.reset(); // under AddressSanitizer: nothing leaks, nothing freed is touched
    EXPECT_EQ(seen.size(), 1u);
}

// A box that cannot show is as good as dismissed: nobody could dismiss it.
TEST(SceneWindow, ABoxThatCannotShowHoldsNothingBack) {
    Window w;
    w.system.boxFails = true;
    w.OneKeyFromLosing();
    EXPECT_EQ(w.scene->KeyDown('A', {}), KeyOutcome::ToTheRules);
    EXPECT_EQ(w.scene->BoxesShowing(), 0);
    EXPECT_TRUE(w.scene->Closed());
}

TEST(SceneWindow, ACloseRequestWithNoBoxShowingClosesAtOnce) {
    Window w;
    w.system.Take();
    EXPECT_TRUE(w.scene->CloseRequested());
    EXPECT_TRUE(w.scene->Closed());
    EXPECT_EQ(w.system.Take(), std::vector<std::string>{"close"});
    EXPECT_EQ(w.scene->KeyDown(mj::vk::Right, {}), KeyOutcome::LeftToSystem);
    EXPECT_TRUE(w.scene->CloseRequested()); // closed it stays, and closes nothing twice
    EXPECT_TRUE(w.system.calls.empty());
}

// Each system timer's ticks reach the scene's timer it serves, and no other; a tick of a
// timer stopped meanwhile is dropped.
TEST(SceneWindow, TicksReachTheTimerTheSystemsIdServes) {
    Window w;
    mj::TForm1& f = w.Form();
    const int patrol = w.system.IdOf(200);
    ASSERT_NE(patrol, 0);
    EXPECT_EQ(w.system.timers.Running().size(), 1u); // Timer2 alone runs from the start
    w.scene->KeyDown(mj::vk::Space, {});
    const int beam = w.system.IdOf(100);
    ASSERT_NE(beam, 0);
    w.scene->Tick(patrol);
    EXPECT_EQ(f.Image4.Left(), 435);
    EXPECT_EQ(f.Image3.Width(), 70);
    w.scene->Tick(beam);
    EXPECT_EQ(f.Image3.Width(), 0);
    EXPECT_FALSE(f.Timer1.Enabled());
    EXPECT_EQ(w.system.IdOf(100), 0); // given back to the system
    f.Image3.SetWidth(70);
    w.scene->Tick(beam); // already on its way when the timer stopped
    EXPECT_EQ(f.Image3.Width(), 70);
    w.scene->Tick(0);
    w.scene->Tick(9999);
    EXPECT_EQ(f.Image4.Left(), 435);
}

TEST(TimerTable, RefusesPastItsLimitAndGivesEveryTimerBack) {
    FakeSystem system;
    mj::test::FakeTimers unused;
    mj::TTimer a("a", 100, unused), b("b", 200, unused);
    {
        mj::TimerTable table(system, 1);
        EXPECT_TRUE(table.Acquire(a));
        EXPECT_FALSE(table.Acquire(b));
        EXPECT_EQ(system.timers.Running().size(), 1u);
        EXPECT_EQ(table.Find(system.IdOf(100)), &a);
        table.Release(b); // never held: nothing to give back
        table.Release(a);
        EXPECT_TRUE(system.timers.Running().empty());
        EXPECT_EQ(table.Find(1), nullptr);
        EXPECT_TRUE(table.Acquire(b));
        EXPECT_EQ(table.Find(system.IdOf(200)), &b);
        EXPECT_NE(system.IdOf(200), 1); // never the id of a timer stopped before
    }
    mj::TimerTable unlimited(system, mj::NoTimerLimit);
    system.timers.limit = 0;
    EXPECT_FALSE(unlimited.Acquire(a)); // the system itself has none left
}

} // namespace
