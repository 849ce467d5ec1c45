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
//   8     tick2                          14 dismiss the lost message
//   15    (n >> 3) + 1 key-downs of one of 32,37,38,39,40,0,9,18 (n & 7)  [n]
//
// While the lost message shows, the following steps are its event loop: ticks, scrolls and
// timer switches go on, keys are dropped, and a dismiss step (or the end of the bytes)
// lets the key-down that showed it go on. After the window closed nothing more is read.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

class Run final : public mj::WindowPort, public mj::TimerPort {
public:
    Run(const std::uint8_t* data, std::size_t size) : in_(data, size) {
        for (const mj::TElement* e : form_.Controls()) {
            if (e != &form_.Image2 && e != &form_.Image3 && e != &form_.Image4) {
                scenery_.push_back({e, e->BoundsRect()});
            }
        }
        monsterTop_ = form_.Image4.Top();
        Check();
    }

    std::string Go() {
        while (!closed_ && !in_.AtEnd()) {
            Step();
        }
        return trace_;
    }

    // The lost message: its event loop is the script, up to a dismiss step.
    bool ShowLostMessage(const std::string& text, mj::co::coroutine_handle<>) override {
        EXPECT(inKeyDown_ && !underMessage_ && !closed_);
        EXPECT(lostShown_ == 0);
        EXPECT(form_.ProgressBar1.Position() == 0);
        EXPECT(text == TForm1::LostText);
        ++lostShown_;
        trace_ += "lost;";
        underMessage_ = true;
        while (!in_.AtEnd() && !Step()) {
        }
        underMessage_ = false;
        return true;
    }

    void CloseMainWindow() override {
        EXPECT(inKeyDown_ && !underMessage_);
        EXPECT(lostShown_ == 1 && closes_ == 0);
        EXPECT(form_.ProgressBar1.Position() == 0);
        ++closes_;
        closed_ = true;
        trace_ += "closed;";
    }

    bool Acquire(mj::TTimer& t) override {
        bool& held = Held(t);
        EXPECT(!held);
        EXPECT(!(&t == &form_.Timer2 && patrolStopped_));
        held = timersLeft_;
        return held;
    }

    void Release(mj::TTimer& t) override {
        bool& held = Held(t);
        EXPECT(held);
        held = false;
    }

private:
    bool& Held(const mj::TTimer& t) {
        EXPECT(&t == &form_.Timer1 || &t == &form_.Timer2);
        return &t == &form_.Timer1 ? held1_ : held2_;
    }

    State Now() const {
        const TForm1& f = form_;
        return {f.Image2.BoundsRect(),     f.Image3.BoundsRect(),
                f.Image4.BoundsRect(),     f.ProgressBar1.Position(),
                f.ProgressBar2.Position(), f.ProgressBar3.Position(),
                f.Timer1.Enabled(),        f.Timer1.Running(),
                f.Timer2.Enabled(),        static_cast<int>(f.PatrolDirection)};
    }

    // What holds after every step, whatever the step was.
    void Check() {
        const TForm1& f = form_;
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
        EXPECT(f.Timer1.Running() == held1_ && f.Timer2.Running() == held2_);
        if (!f.Timer2.Enabled()) {
            patrolStopped_ = true;
        }
        EXPECT(!(patrolStopped_ && f.Timer2.Enabled()));
        EXPECT(!closed_ || f.ProgressBar1.Position() == 0);
    }

    // One step of the script; true when it dismissed the lost message.
    bool Step() {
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
            Tick(form_.Timer1);
        } else if (op == 8) {
            Tick(form_.Timer2);
        } else if (op == 9) {
            for (int n = in_.U8() % 128 + 1; n > 0; --n) {
                Tick(form_.Timer2);
            }
        } else if (op == 10) {
            const auto dx = static_cast<std::int8_t>(in_.U8());
            Scroll(dx, static_cast<std::int8_t>(in_.U8()));
        } else if (op == 11) {
            const std::int32_t dx = in_.I32();
            Scroll(dx, in_.I32());
        } else if (op == 12 || op == 13) {
            timersLeft_ = op == 13;
            trace_ += op == 12 ? "notimers;" : "timers;";
        } else if (op == 14) {
            if (underMessage_) {
                trace_ += "dismiss;";
                return true;
            }
            trace_ += "dismiss-nothing;";
        } else {
            static constexpr Word kRun[] = {32, 37, 38, 39, 40, 0, 9, 18};
            const std::uint8_t n = in_.U8();
            for (int i = (n >> 3) + 1; i > 0 && !closed_; --i) {
                Key(kRun[n & 7]);
            }
        }
        Check();
        return false;
    }

    void Key(Word code) {
        if (underMessage_) {
            trace_ += "key-dropped;";
            return;
        }
        const State before = Now();
        inKeyDown_ = true;
        lostShown_ = 0;
        closes_ = 0;
        const bool timersLeft = timersLeft_;
        bool failed = false;
        try {
            // The message waits above, so the run has ended here.
            form_.KeyDown(code, {}).RethrowIfRaised();
        } catch (const mj::EOutOfResources&) {
            // As the shell does: the error box, then play goes on.
            failed = true;
            trace_ += "error;";
        }
        inKeyDown_ = false;
        const State after = Now();
        trace_ += std::to_string(code) + ":" + after.Text();

        if (failed) {
            // Only firing with no timer left can fail, and it fails before anything moves.
            EXPECT(code == 32 && !timersLeft && !before.t1Enabled);
            EXPECT(form_.Timer1.Stuck());
            State expected = before;
            expected.t1Enabled = true;
            EXPECT(after == expected);
            EXPECT(lostShown_ == 0 && closes_ == 0);
            return;
        }
        EXPECT(lostShown_ == closes_);
        EXPECT((after.lives == 0) == (closes_ == 1));
        if (code != 32) {
            EXPECT(after.t1Enabled <= before.t1Enabled);
        } else if (lostShown_ == 0) {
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

    void Tick(mj::TTimer& t) {
        const State before = Now();
        const bool running = t.Running();
        t.Tick(); // a tick the system still delivers for a stopped timer must be dropped
        const State after = Now();
        trace_ += (&t == &form_.Timer1 ? "t1:" : "t2:") + after.Text();
        if (!running) {
            EXPECT(after == before);
            return;
        }
        State expected = before;
        if (&t == &form_.Timer1) {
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
        form_.ScrollBy(dx, dy);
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
        const State after = Now();
        trace_ += "scroll:" + after.Text();
        EXPECT(after == expected);
    }

    struct Scenery {
        const mj::TElement* element;
        TRect bounds;
    };

    Bytes in_;
    std::string trace_;
    bool held1_ = false;
    bool held2_ = false;
    bool timersLeft_ = true;
    bool patrolStopped_ = false;
    bool inKeyDown_ = false;
    bool underMessage_ = false;
    bool closed_ = false;
    int lostShown_ = 0;
    int closes_ = 0;
    int monsterTop_ = 0;
    std::vector<Scenery> scenery_;
    // Last: its timers report to the port above while it is built and torn down.
    TForm1 form_{mj::test::StartLayout(), *this, *this};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string first = Run(data, size).Go();
    const std::string second = Run(data, size).Go();
    EXPECT(first == second);
    return 0;
}
