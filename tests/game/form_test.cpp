#include <gtest/gtest.h>

#include "tests/game/fixture.h"

namespace mj {
namespace {

using test::Scene;

TEST(Start, SceneComesFromTheLayoutWithThePatrolRunning) {
    Scene s;
    EXPECT_EQ(s.form.Image2.BoundsRect(), (TRect{10, 320, 76, 121}));
    EXPECT_EQ(s.form.Image3.BoundsRect(), (TRect{67, 344, 13, 9}));
    EXPECT_EQ(s.form.Image4.BoundsRect(), (TRect{440, 120, 116, 184}));
    EXPECT_EQ(s.form.ProgressBar1.Position(), 4);
    EXPECT_EQ(s.form.ProgressBar2.Position(), 10);
    EXPECT_EQ(s.form.ProgressBar3.Position(), 0);
    EXPECT_FALSE(s.form.Timer1.Enabled());
    EXPECT_TRUE(s.form.Timer2.Running());
    EXPECT_EQ(s.form.Timer2.Interval(), 200);
    EXPECT_EQ(s.form.PatrolDirection, TPatrolDirection::Left);
    ASSERT_EQ(s.form.Controls().size(), 10U);
    EXPECT_EQ(s.form.Controls().front(), &s.form.Image1);
    EXPECT_EQ(s.form.Controls().back(), &s.form.ProgressBar3);
}

TEST(KeyDown, EachKeyMovesFiresAndPinsTheBeam) {
    struct Case {
        Word key;
        int left, top, beamWidth;
        bool timer1;
    };
    for (const Case c :
         {Case{38, 10, 310, 13, false}, Case{40, 10, 330, 13, false}, Case{37, 0, 320, 13, false},
          Case{39, 20, 320, 13, false}, Case{32, 10, 320, 70, true}, Case{65, 10, 320, 13, false},
          Case{9, 10, 320, 13, false}, Case{0, 10, 320, 13, false},
          Case{65535, 10, 320, 13, false}}) {
        Scene s;
        s.Key(c.key);
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.form.Image2.Left(), c.left);
        EXPECT_EQ(s.form.Image2.Top(), c.top);
        EXPECT_EQ(s.form.Image3.BoundsRect(), (TRect{c.left + 70, c.top + 20, c.beamWidth, 9}));
        EXPECT_EQ(s.form.Timer1.Enabled(), c.timer1);
        EXPECT_EQ(s.form.ProgressBar3.Position(), 0);
        EXPECT_EQ(s.form.ProgressBar1.Position(), 4);
        EXPECT_TRUE(s.window.events.empty());
    }
}

TEST(KeyDown, ModifiersMakeNoDifference) {
    Scene a;
    Scene b;
    Word key = vk::Right;
    a.form.FormKeyDown(nullptr, key, {});
    b.form.FormKeyDown(&b.form, key, {true, true, true});
    EXPECT_EQ(a.form.Image2.BoundsRect(), b.form.Image2.BoundsRect());
    EXPECT_EQ(key, vk::Right);
}

// Monster at 200: the zone is 210..280, both ends included.
TEST(StrikeZone, HitAndContactBoundsForAStillKey) {
    for (int left = 120; left <= 230; ++left) {
        Scene s;
        s.form.Image4.SetLeft(200);
        s.form.Image3.SetWidth(0);
        s.form.Image2.SetLeft(left);
        s.Key('A');
        const bool hit = 140 <= left && left <= 210;
        const bool contact = 134 <= left && left <= 204;
        SCOPED_TRACE(left);
        EXPECT_EQ(s.form.ProgressBar3.Position(), hit ? 1 : 0);
        EXPECT_EQ(s.form.ProgressBar2.Position(), hit ? 9 : 10);
        EXPECT_EQ(s.form.ProgressBar1.Position(), contact ? 3 : 4);
        EXPECT_EQ(s.form.Image4.Left(), hit ? 700 : 200);
        EXPECT_EQ(s.form.Image2.Left(), left); // Top 320 lies below the throw-back band
    }
}

TEST(StrikeZone, FiringReachesSeventyPixelsFurther) {
    for (int left = 50; left <= 160; ++left) {
        Scene s;
        s.form.Image4.SetLeft(200);
        s.form.Image2.SetLeft(left);
        s.Key(vk::Space);
        const bool hit = 70 <= left && left <= 140;
        SCOPED_TRACE(left);
        EXPECT_EQ(s.form.ProgressBar3.Position(), hit ? 1 : 0);
        EXPECT_EQ(s.form.Image4.Left(), hit ? 700 : 200);
    }
}

TEST(StrikeZone, ArrowKeysAreTestedAfterTheirMove) {
    Scene s;
    s.form.Image4.SetLeft(200);
    s.form.Image3.SetWidth(0);
    s.form.Image2.SetLeft(130); // tip 200 before the move, 210 after
    s.Key(vk::Right);
    EXPECT_EQ(s.form.ProgressBar3.Position(), 1);
}

TEST(ThrowBack, OnlyWithinTheMonstersBand) {
    struct Case {
        int left, top, beamWidth;
        bool contact, hit, thrown;
    };
    // Monster at 200: the zone is 210..280. With the beam at width 13 the tip lies 7 pixels
    // past the front, at width 0 six pixels short of it, so the last rows tell the two apart.
    for (const Case c :
         {Case{150, 110, 13, true, true, false}, Case{150, 120, 13, true, true, true},
          Case{150, 210, 13, true, true, true}, Case{150, 300, 13, true, true, true},
          Case{150, 310, 13, true, true, false}, Case{150, 320, 13, true, true, false},
          // front 210 in the zone, tip 204 short of it
          Case{134, 200, 0, true, false, true},
          // tip 275 in the zone, front 281 past it
          Case{205, 200, 0, false, true, false}}) {
        Scene s;
        s.form.Image4.SetLeft(200);
        s.form.Image3.SetWidth(c.beamWidth);
        s.form.Image2.SetBounds({c.left, c.top, 76, 121});
        s.Key('A');
        SCOPED_TRACE(testing::Message() << "left " << c.left << ", top " << c.top);
        EXPECT_EQ(s.form.ProgressBar1.Position(), c.contact ? 3 : 4);
        EXPECT_EQ(s.form.ProgressBar3.Position(), c.hit ? 1 : 0);
        EXPECT_EQ(s.form.Image2.Left(), c.thrown ? 40 : c.left);
        // The beam stays where it was pinned before the throw-back.
        EXPECT_EQ(s.form.Image3.Left(), c.left + 70);
    }
}

TEST(ThrowBack, PullsAFigureFromLeftOfFortyToForty) {
    Scene s;
    s.form.Image4.SetLeft(-40); // zone -30..40
    s.form.Image2.SetBounds({-80, 200, 76, 121});
    s.Key('A');
    EXPECT_EQ(s.form.Image2.Left(), 40);
}

TEST(Gauges, AmmunitionAtZeroStillScoresAndScoreStopsAtHundred) {
    Scene s;
    for (int i = 0; i < 10; ++i) {
        s.form.ProgressBar2.SetPosition(s.form.ProgressBar2.Position() - 1);
    }
    for (int i = 0; i < 100; ++i) {
        s.form.ProgressBar3.SetPosition(s.form.ProgressBar3.Position() + 1);
    }
    s.form.Image4.SetLeft(200);
    s.form.Image2.SetLeft(100);
    s.Key(vk::Space);
    EXPECT_EQ(s.form.ProgressBar2.Position(), 0);
    EXPECT_EQ(s.form.ProgressBar3.Position(), 100);
    EXPECT_EQ(s.form.Image4.Left(), 700);
}

TEST(Lost, MessageThenCloseThenTheHandlerFinishes) {
    Scene s;
    s.form.ProgressBar1.SetPosition(1);
    s.form.Image4.SetLeft(200);
    s.form.Image3.SetWidth(0);
    s.form.Image2.SetLeft(150); // hit and contact at once
    int monsterDuringMessage = 0;
    s.window.whileLost = [&] { monsterDuringMessage = s.form.Image4.Left(); };
    s.Key('A');
    EXPECT_EQ(s.window.events, (std::vector<std::string>{"lost:-------------Verloren-----------",
                                                         "dismissed", "closed"}));
    EXPECT_EQ(monsterDuringMessage, 200); // the reset comes after the message
    EXPECT_EQ(s.form.Image4.Left(), 700);
    EXPECT_EQ(s.form.ProgressBar1.Position(), 0);
}

// A window that must return to its event loop under the message: the key-down's run
// stops at the message and goes on from it when the player dismisses it, with what the
// ticks changed meanwhile.
TEST(Lost, TheHandlerGoesOnWhenTheMessageIsDismissedLater) {
    Scene s;
    s.window.returnsToLoop = true;
    s.form.ProgressBar1.SetPosition(1);
    s.form.Image4.SetLeft(130);
    s.form.Image3.SetWidth(0);
    s.form.Image2.SetLeft(80); // front 156: contact; tip 150: hit
    s.Key('A');
    ASSERT_FALSE(s.waiting.Done());
    EXPECT_EQ(s.window.events, (std::vector<std::string>{"lost:-------------Verloren-----------"}));
    EXPECT_EQ(s.form.Image4.Left(), 130); // no reset before the message is dismissed
    s.Ticks2(18);                         // 130 -> 40 in the event loop meanwhile
    s.Dismiss();
    EXPECT_TRUE(s.waiting.Done());
    EXPECT_EQ(s.window.events, (std::vector<std::string>{"lost:-------------Verloren-----------",
                                                         "dismissed", "closed"}));
    EXPECT_EQ(s.form.Image4.Left(), 40); // the beam left the zone: no reset
    EXPECT_FALSE(s.form.Timer2.Enabled());
}

TEST(Lost, EveryLaterKeyShowsItAgainWhileLivesAreZero) {
    Scene s;
    s.form.ProgressBar1.SetPosition(0);
    s.Key('A');
    EXPECT_EQ(s.window.events.size(), 3U);
}

TEST(Lost, TicksUnderTheMessageChangeWhatTheResetSees) {
    Scene s;
    s.form.ProgressBar1.SetPosition(1);
    s.form.Image4.SetLeft(200);
    s.form.Image2.SetLeft(140); // fire: tip 280, front 216: hit and contact
    s.window.whileLost = [&] {
        s.Ticks2(30); // walks to 50: zone 60..130 no longer holds the tip
        s.form.Timer1.Tick();
    };
    s.Key(vk::Space);
    EXPECT_EQ(s.form.ProgressBar3.Position(), 1);
    EXPECT_EQ(s.form.Image4.Left(), 50);
    EXPECT_EQ(s.form.Image3.Width(), 0);
    EXPECT_FALSE(s.form.Timer1.Enabled());
    EXPECT_TRUE(s.form.Timer2.Running());
}

TEST(Lost, PatrolStopsWhenTheMessageLeftTheMonsterAtForty) {
    Scene s;
    s.form.ProgressBar1.SetPosition(1);
    s.form.Image4.SetLeft(130);
    s.form.Image3.SetWidth(0);
    s.form.Image2.SetLeft(80);                  // front 156: contact; tip 150: hit
    s.window.whileLost = [&] { s.Ticks2(18); }; // 130 -> 40
    s.Key('A');
    EXPECT_EQ(s.form.Image4.Left(), 40);
    EXPECT_FALSE(s.form.Timer2.Enabled());
}

TEST(Patrol, TurnsInTheTickThatCrossesALimit) {
    struct Case {
        int from;
        TPatrolDirection dir;
        int to;
        TPatrolDirection after;
    };
    using D = TPatrolDirection;
    for (const Case c : {Case{40, D::Left, 35, D::Right}, Case{35, D::Right, 40, D::Right},
                         Case{500, D::Right, 505, D::Left}, Case{700, D::Right, 705, D::Left},
                         Case{700, D::Left, 695, D::Left}, Case{45, D::Left, 40, D::Left},
                         Case{495, D::Right, 500, D::Right}}) {
        Scene s;
        s.form.Image4.SetLeft(c.from);
        s.form.PatrolDirection = c.dir;
        s.form.Timer2.Tick();
        SCOPED_TRACE(c.from);
        EXPECT_EQ(s.form.Image4.Left(), c.to);
        EXPECT_EQ(s.form.PatrolDirection, c.after);
        EXPECT_EQ(s.form.Image4.Top(), 120);
    }
}

TEST(Patrol, WalkFromTheStart) {
    Scene s;
    int firstAtForty = 0;
    for (int tick = 1; tick <= 80; ++tick) {
        s.form.Timer2.Tick();
        if (s.form.Image4.Left() == 40 && firstAtForty == 0) {
            firstAtForty = tick;
        }
    }
    EXPECT_EQ(firstAtForty, 80);
    s.form.Timer2.Tick();
    ASSERT_EQ(s.form.Image4.Left(), 35);
    int lo = 35;
    int hi = 35;
    int atForty = 0;
    for (int tick = 1; tick <= 188; ++tick) {
        s.form.Timer2.Tick();
        lo = std::min(lo, s.form.Image4.Left());
        hi = std::max(hi, s.form.Image4.Left());
        atForty += s.form.Image4.Left() == 40 ? 1 : 0;
        EXPECT_EQ(s.form.Image4.Left() % 5, 0);
    }
    EXPECT_EQ(s.form.Image4.Left(), 35);
    EXPECT_EQ(s.form.PatrolDirection, TPatrolDirection::Right);
    EXPECT_EQ(lo, 35);
    EXPECT_EQ(hi, 505);
    EXPECT_EQ(atForty, 2);
}

// The figure at its start and the monster at 40: the reset of a hit comes before the stop.
TEST(PatrolStop, HitAtFortyMovesTheMonsterFirst) {
    struct Case {
        Word key;
        bool stops;
    };
    for (const Case c : {Case{vk::Space, true}, Case{vk::Left, false}, Case{vk::Right, false},
                         Case{vk::Up, false}, Case{vk::Down, false}, Case{'Q', false}}) {
        Scene s;
        s.form.Image4.SetLeft(40);
        s.Key(c.key);
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.form.Timer2.Enabled(), !c.stops);
        EXPECT_EQ(s.form.Image4.Left(), c.stops ? 40 : 700);
        EXPECT_EQ(s.form.ProgressBar3.Position(), c.stops ? 0 : 1);
        EXPECT_EQ(s.form.ProgressBar1.Position(), 3); // front 86: a contact either way
    }
}

// Only exactly 40 stops the patrol; the monster stands at 35 for a tick at every turn, and
// off the grid of five after a sideways scroll.
TEST(PatrolStop, OnlyAtExactlyForty) {
    struct Case {
        int monster;
        bool stops;
    };
    for (const Case c :
         {Case{35, false}, Case{39, false}, Case{40, true}, Case{41, false}, Case{45, false}}) {
        Scene s;
        s.form.Image2.SetLeft(300); // tip 383 and front 386, far right of every zone here
        s.form.Image4.SetLeft(c.monster);
        s.Key('Q');
        SCOPED_TRACE(c.monster);
        EXPECT_EQ(s.form.Timer2.Enabled(), !c.stops);
        EXPECT_EQ(s.form.Image4.Left(), c.monster);
        EXPECT_EQ(s.form.ProgressBar3.Position(), 0);
        s.Ticks2(1);
        EXPECT_EQ(s.form.Image4.Left(), c.stops ? 40 : c.monster - 5);
    }
}

TEST(PatrolStop, IsForGood) {
    Scene s;
    s.form.Image4.SetLeft(40);
    s.Key(vk::Space);
    s.Ticks2(10);
    EXPECT_EQ(s.form.Image4.Left(), 40);
    s.form.Image2.SetLeft(0); // tip 70: a later hit still moves it, and it stays there
    s.form.Image3.SetWidth(0);
    s.Key('A');
    s.Ticks2(10);
    EXPECT_EQ(s.form.Image4.Left(), 700);
    EXPECT_FALSE(s.form.Timer2.Enabled());
}

TEST(Shot, LastsOnePeriodFromTheFirstPress) {
    Scene s;
    s.Key(vk::Space);
    s.Key(vk::Space);
    EXPECT_EQ(s.timers.acquired, 2); // Timer2 at creation, Timer1 once
    s.form.Timer1.Tick();
    EXPECT_EQ(s.form.Image3.Width(), 0);
    EXPECT_FALSE(s.form.Timer1.Enabled());
    s.form.Timer1.Tick(); // a late tick of a stopped timer is dropped
    s.Key(vk::Space);
    EXPECT_EQ(s.form.Image3.Width(), 70);
    EXPECT_TRUE(s.form.Timer1.Running());
}

TEST(TimerError, EndsTheKeyDownAtOnce) {
    Scene s;
    s.timers.available = false;
    s.form.Image2.SetLeft(300);
    EXPECT_THROW(s.Key(vk::Space), EOutOfResources);
    EXPECT_TRUE(s.form.Timer1.Stuck());
    EXPECT_EQ(s.form.Image3.BoundsRect(), (TRect{67, 344, 13, 9})); // not widened, not pinned
    // The stuck timer counts as enabled: the next press goes through and never expires.
    EXPECT_NO_THROW(s.Key(vk::Space));
    EXPECT_EQ(s.form.Image3.BoundsRect(), (TRect{370, 340, 70, 9}));
    s.form.Timer1.Tick();
    EXPECT_EQ(s.form.Image3.Width(), 70);
}

TEST(Scroll, MovesEveryElementButNotTheRulesLimits) {
    Scene s;
    const Scene fresh;
    s.form.ScrollBy(5, 3);
    for (std::size_t i = 0; i < s.form.Controls().size(); ++i) {
        const TRect was = fresh.form.Controls()[i]->BoundsRect();
        SCOPED_TRACE(s.form.Controls()[i]->Name());
        EXPECT_EQ(s.form.Controls()[i]->BoundsRect(),
                  (TRect{was.Left - 5, was.Top - 3, was.Width, was.Height}));
    }
    EXPECT_EQ(s.form.Image1.BoundsRect(), (TRect{35, 45, 957, 612}));
    EXPECT_EQ(s.form.ProgressBar3.BoundsRect(), (TRect{91, 677, 905, 17}));
    EXPECT_EQ(s.form.Image4.BoundsRect(), (TRect{435, 117, 116, 184}));
    // The walk turns at the fixed 40, off the grid of five now.
    s.form.Image4.SetLeft(42);
    s.form.Timer2.Tick();
    EXPECT_EQ(s.form.Image4.Left(), 37);
    EXPECT_EQ(s.form.PatrolDirection, TPatrolDirection::Right);
}

TEST(LayoutErrors, ABrokenLayoutIsRefusedBeforeAnyTimerStarts) {
    struct Case {
        const char* what;
        void (*spoil)(Layout&);
    };
    for (const Case c : {
             Case{"unknown key handler", [](Layout& l) { l.Form.Events["OnKeyDown"] = "Nope"; }},
             Case{"unknown event", [](Layout& l) { l.Form.Events["OnClick"] = "FormKeyDown"; }},
             Case{"unknown timer handler", [](Layout& l) { l.Timers[1].OnTimer = "Nope"; }},
             Case{"missing element", [](Layout& l) { l.Images.pop_back(); }},
             Case{"missing timer", [](Layout& l) { l.Timers.pop_back(); }},
             Case{"unordered element", [](Layout& l) { l.ControlOrder.pop_back(); }},
             Case{"element ordered twice", [](Layout& l) { l.ControlOrder[1] = "Image1"; }},
         }) {
        Layout l = test::StartLayout();
        c.spoil(l);
        test::FakeWindow w;
        test::FakeTimers t;
        SCOPED_TRACE(c.what);
        EXPECT_THROW(TForm1(l, w, t), ELayoutError);
        EXPECT_EQ(t.acquired, 0);
    }
}

} // namespace
} // namespace mj
