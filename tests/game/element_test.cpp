/*
 * Checks gauges, movable elements and timers on their own, without a whole form. Element tests
 * attach a recording observer after construction, so it sees just the later changes, each as a
 * pair of rectangles from before and after. Timer tests run against a fake port that counts
 * requests and returns of system timers and can refuse them. Time never passes here: a test
 * delivers each tick by calling Tick itself.
 */
#include <climits>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "tests/game/fixture.h"

namespace mj {
namespace {

struct Recorder final : ElementObserver {
    std::vector<std::pair<TRect, TRect>> changes;
    void ElementChanged(const TElement&, const TRect& before, const TRect& after) override {
        changes.emplace_back(before, after);
    }
};

TEST(ProgressBar, PositionIsClampedToItsRange) {
    struct Case {
        int min, max, set, expect;
    };
    for (const Case c :
         {Case{0, 4, -1, 0}, Case{0, 100, 101, 100}, Case{0, 10, 7, 7}, Case{0, 10, 0, 0},
          Case{0, 10, 10, 10}, Case{5, 9, INT_MIN, 5}, Case{5, 9, INT_MAX, 9}}) {
        TProgressBar bar("bar", {}, c.min, c.max, c.min);
        bar.SetPosition(c.set);
        EXPECT_EQ(bar.Position(), c.expect) << c.min << ".." << c.max << " set " << c.set;
    }
}

TEST(ProgressBar, StartPositionOutsideRangeIsClampedToo) {
    EXPECT_EQ(TProgressBar("bar", {}, 0, 4, 9).Position(), 4);
    EXPECT_EQ(TProgressBar("bar", {}, 0, 4, -3).Position(), 0);
}

TEST(Element, FieldsAreStoredUnclampedAndChangesReportBothAreas) {
    Recorder rec;
    TImage img("img", {10, 320, 76, 121}, {});
    img.SetObserver(&rec);
    img.SetLeft(-35);
    img.SetTop(5000);
    img.SetWidth(0);
    EXPECT_EQ(img.BoundsRect(), (TRect{-35, 5000, 0, 121}));
    ASSERT_EQ(rec.changes.size(), 3U);
    EXPECT_EQ(rec.changes[0].first, (TRect{10, 320, 76, 121}));
    EXPECT_EQ(rec.changes[0].second, (TRect{-35, 320, 76, 121}));
    // Each setter reports separately, so the third report already carries the new Left and Top
    // along with the zero width.
    EXPECT_EQ(rec.changes[2].second, (TRect{-35, 5000, 0, 121}));
}

TEST(Element, SettingTheSameValueReportsNothing) {
    Recorder rec;
    TImage img("img", {1, 2, 3, 4}, {});
    TProgressBar bar("bar", {0, 0, 10, 10}, 0, 4, 0);
    img.SetObserver(&rec);
    bar.SetObserver(&rec);
    img.SetLeft(1);
    img.SetWidth(3);
    bar.SetPosition(0);
    bar.SetPosition(-1); // clamps to the value it has
    EXPECT_TRUE(rec.changes.empty());
    bar.SetPosition(1);
    ASSERT_EQ(rec.changes.size(), 1U);
    // A gauge's position is not part of its bounds, so a real change arrives as two equal
    // rectangles.
    EXPECT_EQ(rec.changes[0].first, rec.changes[0].second);
}

TEST(Element, MovesSaturateInsteadOfOverflowing) {
    TImage img("img", {INT_MAX - 1, INT_MIN + 1, 1, 1}, {});
    // MoveBy subtracts its arguments, as a scroll does: INT_MAX - 1 minus -10 would pass INT_MAX,
    // and INT_MIN + 1 minus 10 would pass INT_MIN, so both stop at the ends.
    img.MoveBy(-10, 10);
    EXPECT_EQ(img.Left(), INT_MAX);
    EXPECT_EQ(img.Top(), INT_MIN);
}

struct TimerTest : ::testing::Test {
    // Must stay declared before the timer: members are destroyed in reverse order, and a running
    // timer calls Release on the port as it is destroyed.
    test::FakeTimers port;
    TTimer timer{"t", 100, port};
    int ticks = 0;
    void SetUp() override {
        timer.OnTimer = [this] { ++ticks; };
    }
};

TEST_F(TimerTest, EnablingARunningTimerDoesNotRestartIt) {
    timer.SetEnabled(true);
    timer.SetEnabled(true);
    EXPECT_EQ(port.acquired, 1);
    EXPECT_EQ(port.released, 0);
    EXPECT_TRUE(timer.Running());
}

TEST_F(TimerTest, StoppedTimerDeliversNoTick) {
    timer.Tick();
    EXPECT_EQ(ticks, 0);
    timer.SetEnabled(true);
    timer.Tick();
    timer.SetEnabled(false);
    timer.Tick();
    // Of the three ticks, just the one between enabling and disabling reaches the handler.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(port.released, 1);
    timer.SetEnabled(false);
    EXPECT_EQ(port.released, 1);
}

TEST_F(TimerTest, FailureMarksEnabledAndRaises) {
    // The port now refuses the request, which SetEnabled turns into an exception after marking the
    // timer enabled.
    port.available = false;
    EXPECT_THROW(timer.SetEnabled(true), EOutOfResources);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(timer.Stuck());
    timer.Tick();
    EXPECT_EQ(ticks, 0);
    // Already enabled: asking again does nothing, even once timers are back.
    port.available = true;
    EXPECT_NO_THROW(timer.SetEnabled(true));
    EXPECT_TRUE(timer.Stuck());
    // Disabling a stuck timer gives back nothing; enabling it then tries afresh.
    timer.SetEnabled(false);
    EXPECT_EQ(port.released, 0);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Running());
    EXPECT_STREQ(EOutOfResources().what(), "Nicht genügend Timer verfügbar");
}

TEST_F(TimerTest, DestroyingARunningTimerGivesItsSystemTimerBack) {
    {
        TTimer t("other", 10, port);
        t.SetEnabled(true);
    }
    // The fixture's own timer was never enabled, so this one release comes from the inner timer
    // leaving its scope.
    EXPECT_EQ(port.released, 1);
}

} // namespace
} // namespace mj
