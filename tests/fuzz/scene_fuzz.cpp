// Drives one main window from fuzzer bytes and aborts the moment the scene breaks a rule
// that must hold whatever the player, the timers and the scroll bars do.
//
// The bytes are a script of steps; make_corpus.py writes the same encoding. Each step is
// one opcode byte (taken modulo 16) and its argument bytes; bytes missing at the end read
// as 0.
//
//   0..3  key 37..40 (an arrow)          9  tick2 (n % 128) + 1 times    [n]
//   4     key 32 (space)                 10 scroll dx, dy as int8         [dx dy]
//   5     key with any 16-bit code [lo hi]  11 scroll dx, dy as int32, LE   [4 + 4]
//   6     key with an 8-bit code   [c]   12 the system runs out of timers
//   7     tick1                          13 the system has timers again
//   8     tick2                          14 dismiss the box on top
//   15    (n >> 3) + 1 key-downs of one of 32,37,38,39,40,0,9,18 (n & 7)  [n]
//
// The bytes drive the shared window over a system with no screen, twice: once over one that
// waits in a modal loop while a box shows (the steps that follow are that loop's, up to the
// box's dismissal), once over one that returns to its event loop (the box dismissed later,
// by a step). Either way, while a box shows the ticks, scrolls and timer switches go on, a
// key is whatever the box makes of it (Enter, Esc and the space bar dismiss it, as its
// button would), and the end of the bytes dismisses every box left. The two runs must see
// the same scene before every step. After the window closed nothing more is read.
//
// Scrolls are the rules' own, with none of the window's ranges; a tick of a timer that runs
// no more comes with the id it last had, as a late tick of a system does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/headless_system.h"
#include "tests/game/fixture.h"

namespace {

using mj::TForm1;
using mj::TRect;
using mj::Word;

[[noreturn]] void Broken(const char* what, int line) {
    std::fprintf(stderr, "scene_fuzz: broken at line %d: %s\n", line, what);
    std::abort();
}

#define EXPECT(cond)                                                                               \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            Broken(#cond, __LINE__);                                                               \
        }                                                                                          \
    } while (0)

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return pos_ >= size_; }
    std::uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
    Word U16() {
        const unsigned lo = U8();
        return static_cast<Word>(lo | (unsigned{U8()} << 8));
    }
    std::int32_t I32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= std::uint32_t{U8()} << (8 * i);
        }
        std::int32_t s;
        std::memcpy(&s, &v, sizeof s);
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// v - delta, worked out apart from the scene's own code: a long run of huge scrolls pins a
// coordinate at the ends of int rather than wrapping it.
int Moved(int v, std::int32_t delta) {
    const long long r = static_cast<long long>(v) - delta;
    return r < INT32_MIN ? INT32_MIN : (r > INT32_MAX ? INT32_MAX : static_cast<int>(r));
}

// Everything the rules may change, plus the monster's Top, which only scrolls change.
struct State {
    TRect figure, beam, monster;
    int lives, ammo, score;
    bool t1Enabled, t1Running, t2Enabled;
    int dir;
    friend bool operator==(const State&, const State&) = default;

    std::string Text() const {
        char buf[256];
        std::snprintf(buf, sizeof buf, "f=%d,%d b=%d,%d,%d m=%d,%d l=%d a=%d s=%d t=%d%d%d d=%d;",
                      figure.Left, figure.Top, beam.Left, beam.Top, beam.Width, monster.Left,
                      monster.Top, lives, ammo, score, t1Enabled, t1Running, t2Enabled, dir);
        return buf;
    }
};

class Run final : public mj::HeadlessSystem {
public:
    Run(const std::uint8_t* data, std::size_t size, bool modal)
        : HeadlessSystem(mj::test::StartLayout()),
          in_(data, size),
          modal_(modal) {
        scene_ = std::make_unique<mj::SceneWindow>(mj::test::StartLayout(), *this, "monsterjagd");
        scene_->UpdateScrollBars();
        for (const mj::TElement* e : Form().Controls()) {
            if (e != &Form().Image2 && e != &Form().Image3 && e != &Form().Image4) {
                scenery_.push_back({e, e->BoundsRect()});
            }
        }
        monsterTop_ = Form().Image4.Top();
        Check();
    }

    std::string Go() {
        while (!closed_ && !in_.AtEnd()) {
            Step();
        }
        // The end of the bytes is the player dismissing what still shows.
        while (!closed_ && !boxes_.empty()) {
            EXPECT(!modal_);
            Dismiss();
            Check();
        }
        trace_ += "end:" + Now().Text();
        return trace_;
    }

    mj::BoxShown ShowBox(const mj::Box& box) override {
        const bool lost = box.Symbol == mj::Box::Icon::None;
        EXPECT(!closed_);
        EXPECT(box.Title == "monsterjagd");
        boxes_.push_back(lost);
        EXPECT(scene_->BoxesShowing() == static_cast<int>(boxes_.size()));
        if (lost) {
            // The rules ask once, from a key-down and under no other box.
            EXPECT(inKeyDown_ && boxes_.size() == 1);
            EXPECT(lostShown_ == 0);
            EXPECT(Form().ProgressBar1.Position() == 0);
            EXPECT(box.Text == TForm1::LostText);
            ++lostShown_;
        } else {
            EXPECT(box.Text == "Nicht genügend Timer verfügbar.");
            ++errorsShown_;
        }
        if (!stopped_) {
            stopped_ = Now();
        }
        trace_ += lost ? "lost;" : "error;";
        boxesChanged_ = true;
        if (!modal_) {
            return mj::BoxShown::Showing;
        }
        const std::size_t depth = boxes_.size();
        while (!in_.AtEnd() && !dismissing_) {
            Step();
        }
        if (!dismissing_) {
            trace_ += "dismiss;"; // the end of the bytes
        }
        dismissing_ = false;
        EXPECT(boxes_.size() == depth);
        Dismissed();
        return mj::BoxShown::Dismissed;
    }

    // Nothing here asks the window to close.
    void BringBoxForward() override { Broken("a box brought forward", __LINE__); }

    void Close() override {
        EXPECT(lostShown_ == 1 && lostDismissed_ && closes_ == 0);
        EXPECT(boxes_.empty() && scene_->BoxesShowing() == 0);
        EXPECT(Form().ProgressBar1.Position() == 0);
        ++closes_;
        closed_ = true;
        trace_ += "closed;";
    }

private:
    TForm1& Form() { return scene_->Form(); }
    const TForm1& Form() const { return scene_->Form(); }

    // The box on top goes: a modal loop ends, or the system tells the window.
    void Dismiss() {
        EXPECT(!boxes_.empty());
        trace_ += "dismiss;";
        boxesChanged_ = true;
        if (modal_) {
            dismissing_ = true;
            return;
        }
        Dismissed();
        scene_->BoxDismissed();
    }

    void Dismissed() {
        if (boxes_.back()) {
            lostDismissed_ = true;
        }
        boxes_.pop_back();
    }

    State Now() const {
        const TForm1& f = Form();
        return {f.Image2.BoundsRect(),     f.Image3.BoundsRect(),
                f.Image4.BoundsRect(),     f.ProgressBar1.Position(),
                f.ProgressBar2.Position(), f.ProgressBar3.Position(),
                f.Timer1.Enabled(),        f.Timer1.Running(),
                f.Timer2.Enabled(),        static_cast<int>(f.PatrolDirection)};
    }

    // What holds after every step, whatever the step was.
    void Check() {
        const TForm1& f = Form();
        for (const mj::TProgressBar* g : {&f.ProgressBar1, &f.ProgressBar2, &f.ProgressBar3}) {
            EXPECT(g->Min() <= g->Position() && g->Position() <= g->Max());
        }
        EXPECT(f.ProgressBar1.Min() == 0 && f.ProgressBar1.Max() == 4);
        EXPECT(f.ProgressBar2.Min() == 0 && f.ProgressBar2.Max() == 10);
        EXPECT(f.ProgressBar3.Min() == 0 && f.ProgressBar3.Max() == 100);
        EXPECT(f.Image3.Height() == 9);
        const int w = f.Image3.Width();
        EXPECT(w == 13 || w == 70 || w == 0);
        EXPECT(f.Image2.Width() == 76 && f.Image2.Height() == 121);
        EXPECT(f.Image4.Width() == 116 && f.Image4.Height() == 184);
        EXPECT(f.Image4.Top() == monsterTop_);
        for (const auto& [e, bounds] : scenery_) {
            EXPECT(e->BoundsRect() == bounds);
        }
        std::uint8_t dir;
        static_assert(sizeof dir == sizeof f.PatrolDirection);
        std::memcpy(&dir, &f.PatrolDirection, sizeof dir);
        EXPECT(dir == 0 || dir == 1);
        // A timer runs exactly while the system runs one for it.
        int running = 0;
        for (const mj::TTimer* t : {&f.Timer1, &f.Timer2}) {
            const int id = scene_->TimerId(*t);
            EXPECT(t->Running() == (id != 0));
            EXPECT(id == 0 || timers.Running().count(id) == 1);
            running += t->Running();
        }
        EXPECT(static_cast<int>(timers.Running().size()) == running);
        EXPECT(timers.Misuses().empty());
        if (!f.Timer2.Enabled()) {
            patrolStopped_ = true;
        }
        EXPECT(!(patrolStopped_ && f.Timer2.Enabled()));
        EXPECT(scene_->BoxesShowing() == static_cast<int>(boxes_.size()));
        EXPECT(scene_->Closed() == closed_);
        EXPECT(!closed_ || f.ProgressBar1.Position() == 0);
    }

    // One step of the script.
    void Step() {
        trace_ += Now().Text();
        const std::uint8_t op = in_.U8() % 16;
        if (op <= 3) {
            Key(static_cast<Word>(37 + op));
        } else if (op == 4) {
            Key(32);
        } else if (op == 5) {
            Key(in_.U16());
        } else if (op == 6) {
            Key(in_.U8());
        } else if (op == 7) {
            Tick(Form().Timer1, lastId1_);
        } else if (op == 8) {
            Tick(Form().Timer2, lastId2_);
        } else if (op == 9) {
            for (int n = in_.U8() % 128 + 1; n > 0; --n) {
                Tick(Form().Timer2, lastId2_);
            }
        } else if (op == 10) {
            const auto dx = static_cast<std::int8_t>(in_.U8());
            Scroll(dx, static_cast<std::int8_t>(in_.U8()));
        } else if (op == 11) {
            const std::int32_t dx = in_.I32();
            Scroll(dx, in_.I32());
        } else if (op == 12 || op == 13) {
            timers.limit = op == 12 ? 0 : mj::NoTimerLimit;
        } else if (op == 14) {
            if (!boxes_.empty()) {
                Dismiss();
            }
        } else {
            static constexpr Word kRun[] = {32, 37, 38, 39, 40, 0, 9, 18};
            const std::uint8_t n = in_.U8();
            // A run ends where a box shows or goes: a modal loop takes the steps after it.
            const bool outer = std::exchange(boxesChanged_, false);
            for (int i = (n >> 3) + 1; i > 0 && !closed_ && !boxesChanged_; --i) {
                Key(kRun[n & 7]);
            }
            boxesChanged_ = outer || boxesChanged_;
        }
        Check();
    }

    void Key(Word code) {
        const State before = Now();
        const bool underBox = !boxes_.empty();
        mj::KeyOutcome expected = mj::KeyOutcome::ToTheRules;
        if (underBox) {
            switch (mj::KeyInBox(code, {})) {
            case mj::BoxKey::Dismisses:
                expected = mj::KeyOutcome::DismissesBox;
                break;
            case mj::BoxKey::StaysPut:
                expected = mj::KeyOutcome::KeptByBox;
                break;
            case mj::BoxKey::Ignored:
                expected = mj::KeyOutcome::LeftToSystem;
                break;
            }
        } else if (code == mj::vk::Tab) {
            expected = mj::KeyOutcome::LeftToSystem;
        }
        // Keys under the box are the box's and show none, so the outer key-down's marks
        // are its own again once this one is done.
        const auto stopped = std::exchange(stopped_, std::nullopt);
        const int lostBefore = lostShown_;
        const int errorsBefore = errorsShown_;
        const bool timersLeft = timers.limit != 0;
        const bool wasInKeyDown = std::exchange(inKeyDown_, true);
        const mj::KeyOutcome outcome = scene_->KeyDown(code, {});
        inKeyDown_ = wasInKeyDown;
        // Where the key-down stopped: its end, or the box it showed (a modal loop ran on).
        const State after = stopped_ ? *stopped_ : Now();
        stopped_ = stopped;
        const bool lost = lostShown_ != lostBefore;
        const bool failed = errorsShown_ != errorsBefore;

        EXPECT(outcome == expected);
        if (outcome != mj::KeyOutcome::ToTheRules) {
            EXPECT(after == before && !lost && !failed);
            if (outcome == mj::KeyOutcome::DismissesBox) {
                Dismiss();
            }
            return;
        }
        if (failed) {
            // Only firing with no timer left can fail, and it fails before anything moves.
            EXPECT(code == 32 && !timersLeft && !before.t1Enabled);
            EXPECT(Form().Timer1.Stuck());
            State expectedState = before;
            expectedState.t1Enabled = true;
            EXPECT(after == expectedState);
            EXPECT(!lost);
            return;
        }
        EXPECT((after.lives == 0) == lost);
        if (code != 32) {
            EXPECT(after.t1Enabled <= before.t1Enabled);
        } else if (!lost) {
            EXPECT(after.t1Enabled && after.beam.Width == 70);
        }
        // Gauges move by at most one a key-down; a hit moves score and ammunition together
        // unless one of them is already at its end.
        EXPECT(after.lives == before.lives || after.lives == before.lives - 1);
        const int scored = after.score - before.score;
        const int spent = before.ammo - after.ammo;
        EXPECT(scored == 0 || scored == 1);
        EXPECT(spent == 0 || spent == 1);
        EXPECT(!(scored && !spent && before.ammo > 0));
        EXPECT(!(spent && !scored && before.score < 100));
    }

    // A timer that runs no more is ticked with the id it last ran under, which the window
    // must drop.
    void Tick(mj::TTimer& t, int& lastId) {
        const State before = Now();
        const bool running = t.Running();
        if (const int id = scene_->TimerId(t); id != 0) {
            lastId = id;
        }
        scene_->Tick(lastId);
        const State after = Now();
        if (!running) {
            EXPECT(after == before);
            return;
        }
        State expected = before;
        if (&t == &Form().Timer1) {
            expected.beam.Width = 0;
            expected.t1Enabled = expected.t1Running = false;
        } else {
            const bool left = before.dir == 0;
            expected.monster.Left = Moved(before.monster.Left, left ? 5 : -5);
            const bool turn = left ? expected.monster.Left < 40 : expected.monster.Left > 500;
            expected.dir = turn ? 1 - before.dir : before.dir;
        }
        EXPECT(after == expected);
    }

    void Scroll(std::int32_t dx, std::int32_t dy) {
        const State before = Now();
        Form().ScrollBy(dx, dy);
        monsterTop_ = Moved(monsterTop_, dy);
        for (auto& [e, bounds] : scenery_) {
            bounds.Left = Moved(bounds.Left, dx);
            bounds.Top = Moved(bounds.Top, dy);
        }
        State expected = before;
        for (TRect* r : {&expected.figure, &expected.beam, &expected.monster}) {
            r->Left = Moved(r->Left, dx);
            r->Top = Moved(r->Top, dy);
        }
        EXPECT(Now() == expected);
    }

    struct Scenery {
        const mj::TElement* element;
        TRect bounds;
    };

    Bytes in_;
    const bool modal_;
    std::string trace_;
    // The boxes that show, bottom to top: whether each is the lost message.
    std::vector<bool> boxes_;
    // A step asked the innermost modal loop to end.
    bool dismissing_ = false;
    // A box showed or went since the run of keys in hand began.
    bool boxesChanged_ = false;
    bool patrolStopped_ = false;
    bool inKeyDown_ = false;
    bool lostDismissed_ = false;
    bool closed_ = false;
    int lostShown_ = 0;
    int errorsShown_ = 0;
    int closes_ = 0;
    int lastId1_ = 0;
    int lastId2_ = 0;
    // The scene as the key-down in hand first showed a box.
    std::optional<State> stopped_;
    int monsterTop_ = 0;
    std::vector<Scenery> scenery_;
    // Last: its timers report to the system above while it is built and torn down.
    std::unique_ptr<mj::SceneWindow> scene_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string first = Run(data, size, true).Go();
    const std::string second = Run(data, size, false).Go();
    EXPECT(first == second);
    return 0;
}
