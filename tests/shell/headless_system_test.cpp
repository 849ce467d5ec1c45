// The window system with no screen that the replay tool and the fuzzer drive the scene's
// window over, and the timers that run out which every headless test shares.

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "shell/headless_system.h"
#include "shell/stored_layout.h"
#include "tests/game/fixture.h"

namespace {

using mj::KeyOutcome;
using mj::SceneWindow;
using mj::TabKey;

// Its boxes are dismissed as they show, as a modal loop would at once.
class Headless final : public mj::HeadlessSystem {
public:
    explicit Headless(const mj::Layout& layout) : HeadlessSystem(layout) {}
    std::vector<std::string> boxes;
    mj::BoxShown ShowBox(const mj::Box& box) override {
        boxes.push_back(box.Text);
        return mj::BoxShown::Dismissed;
    }
    void BringBoxForward() override {}
    void Close() override {}
};

struct LimitCase {
    const char* what;
    int limit;
    // Started one after the other, none stopped, then the first stopped and one more asked.
    std::vector<bool> started;
    bool afterAStop;
};

TEST(TimersThatRunOut, HoldAtMostTheirLimitAtOnce) {
    const std::vector<LimitCase> cases = {
        {"no limit", mj::NoTimerLimit, {true, true, true}, true},
        {"one", 1, {true, false, false}, true},
        {"two", 2, {true, true, false}, true},
        {"none left", 0, {false, false, false}, false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        mj::TimersThatRunOut timers;
        timers.limit = c.limit;
        std::vector<bool> started;
        for (int id = 1; id <= 3; ++id) {
            started.push_back(timers.StartTimer(id, 100 * id));
        }
        EXPECT_EQ(started, c.started);
        for (int id = 1; id <= 3; ++id) {
            EXPECT_EQ(timers.IdOf(100 * id), started[id - 1] ? id : 0);
        }
        if (started[0]) {
            timers.StopTimer(1);
        }
        EXPECT_EQ(timers.StartTimer(4, 400), c.afterAStop);
        EXPECT_TRUE(timers.Misuses().empty());
    }
}

TEST(TimersThatRunOut, TellWhatNoWindowSystemWouldTake) {
    mj::TimersThatRunOut timers;
    EXPECT_TRUE(timers.StartTimer(1, 100));
    timers.StartTimer(1, 100);
    timers.StopTimer(2);
    timers.StopTimer(1);
    timers.StopTimer(1);
    EXPECT_EQ(timers.Misuses(),
              (std::vector<std::string>{"timer 1 started while it runs",
                                        "timer 2 stopped while it does not run",
                                        "timer 1 stopped while it does not run"}));
}

// Over the headless system the scene is the layout as stored, element by element.
TEST(HeadlessSystem, MakesTheSceneAsStored) {
    for (const mj::Layout& layout : {mj::test::StartLayout(), mj::LoadStoredLayout()}) {
        Headless system(layout);
        SceneWindow scene(layout, system, "monsterjagd");
        scene.UpdateScrollBars();
        std::map<std::string, mj::TRect> stored;
        for (const mj::ImageSpec& e : layout.Images) {
            stored[e.Name] = e.Bounds;
        }
        for (const mj::LabelSpec& e : layout.Labels) {
            stored[e.Name] = e.Bounds;
        }
        for (const mj::ProgressBarSpec& e : layout.ProgressBars) {
            stored[e.Name] = e.Bounds;
        }
        std::map<std::string, mj::TRect> made;
        for (const mj::TElement* e : scene.Form().Controls()) {
            made[e->Name()] = e->BoundsRect();
        }
        EXPECT_EQ(made.size(), 10u);
        EXPECT_EQ(made, stored);
        EXPECT_EQ(scene.ScrollX(), 0);
        EXPECT_EQ(scene.ScrollY(), 0);
    }
}

// A window with no focus to move hands Tab on to the rules, whatever is held; under a box the
// box still judges it.
TEST(HeadlessSystem, AWindowWithoutFocusHandsTabToTheRules) {
    for (const mj::TShiftState held : {mj::TShiftState{}, mj::TShiftState{true, false, false}}) {
        SCOPED_TRACE(held.Shift ? "with Shift" : "alone");
        const mj::Layout layout = mj::test::StartLayout();
        Headless system(layout);
        SceneWindow scene(layout, system, "monsterjagd", TabKey::ReachesTheRules);
        EXPECT_EQ(scene.KeyDown(mj::vk::Tab, held), KeyOutcome::ToTheRules);
        EXPECT_EQ(scene.Form().Image3.Left(), 80); // every key that reaches the rules pins it
    }
}

// A script ticks a timer by its name: the id the scene gives is the one its table ticks,
// and none while the timer holds no system timer.
TEST(HeadlessSystem, TicksATimerByTheIdTheSceneGivesForIt) {
    const mj::Layout layout = mj::test::StartLayout();
    Headless system(layout);
    SceneWindow scene(layout, system, "monsterjagd");
    mj::TForm1& f = scene.Form();
    EXPECT_EQ(scene.TimerId(f.Timer1), 0);
    const int patrol = scene.TimerId(f.Timer2);
    EXPECT_EQ(system.timers.Running().count(patrol), 1u);
    scene.KeyDown(mj::vk::Space, {});
    const int beam = scene.TimerId(f.Timer1);
    EXPECT_NE(beam, 0);
    EXPECT_NE(beam, patrol);
    scene.Tick(patrol);
    EXPECT_EQ(f.Image4.Left(), 435);
    EXPECT_EQ(f.Image3.Width(), 70);
    scene.Tick(beam);
    EXPECT_EQ(f.Image3.Width(), 0);
    EXPECT_EQ(scene.TimerId(f.Timer1), 0);

    // No timer left: the shot's timer is stuck and the error box says why.
    system.timers.limit = 0;
    scene.KeyDown(mj::vk::Space, {});
    EXPECT_TRUE(f.Timer1.Stuck());
    EXPECT_EQ(scene.TimerId(f.Timer1), 0);
    EXPECT_EQ(system.boxes, std::vector<std::string>{"Nicht genügend Timer verfügbar."});
    EXPECT_TRUE(system.timers.Misuses().empty());
}

} // namespace
