// Drives the rules headless from a script on standard input, one command a line, and
// prints the scene after each: the regression harness of the game.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "game/form.h"
#include "shell/headless_system.h"
#include "shell/stored_layout.h"

namespace {

using mj::TForm1;

struct Unreadable {
    std::size_t lineNo;
    std::string line;
};

struct Command {
    enum Kind { Key, Tick1, Tick2, Scroll, NoTimers, Timers, Dismiss } kind;
    long long a = 0;
    long long b = 0;
};

// Words are separated by spaces and by nothing else: a tab or a carriage return inside a
// line is part of a word, which then cannot be read.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
    return words;
}

std::optional<long long> Number(const std::string& s, long long lo, long long hi, bool sign) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (sign && first != last && *first == '+') {
        ++first;
    }
    if (first == last || (!sign && *first == '-')) {
        return std::nullopt;
    }
    long long v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || v < lo || v > hi) {
        return std::nullopt;
    }
    return v;
}

std::optional<Command> Parse(const std::vector<std::string>& w) {
    const auto bare = [&](Command::Kind k) -> std::optional<Command> {
        if (w.size() != 1) {
            return std::nullopt;
        }
        return Command{k};
    };
    if (w[0] == "key") {
        if (w.size() != 2) {
            return std::nullopt;
        }
        auto n = Number(w[1], 0, 65535, false);
        return n ? std::optional<Command>(Command{Command::Key, *n}) : std::nullopt;
    }
    if (w[0] == "scroll") {
        if (w.size() != 3) {
            return std::nullopt;
        }
        auto dx = Number(w[1], INT32_MIN, INT32_MAX, true);
        auto dy = Number(w[2], INT32_MIN, INT32_MAX, true);
        return dx && dy ? std::optional<Command>(Command{Command::Scroll, *dx, *dy}) : std::nullopt;
    }
    if (w[0] == "tick1") {
        return bare(Command::Tick1);
    }
    if (w[0] == "tick2") {
        return bare(Command::Tick2);
    }
    if (w[0] == "notimers") {
        return bare(Command::NoTimers);
    }
    if (w[0] == "timers") {
        return bare(Command::Timers);
    }
    if (w[0] == "dismiss") {
        return bare(Command::Dismiss);
    }
    return std::nullopt;
}

// The game's main window over a window system with no screen; the script is its event loop
// and its player. The window decides what reaches the rules and what the lost message holds
// back; the tool only answers its boxes: an error box is read at once, the lost message stays
// until the script dismisses it (or ends).
class Replay final : public mj::HeadlessSystem {
public:
    explicit Replay(std::istream& in) : HeadlessSystem(mj::LoadStoredLayout()), in_(in) {}

    int Run() {
        // No focus to move in a window without controls: Tab goes to the rules as well.
        scene_.emplace(mj::LoadStoredLayout(), *this, "replay", mj::TabKey::ReachesTheRules);
        scene_->UpdateScrollBars();
        PrintState();
        while (!closed_) {
            const std::optional<Command> cmd = Read();
            if (!cmd) {
                break;
            }
            Handle(*cmd);
        }
        if (!closed_ && LostShowing()) {
            Dismiss();
        }
        return 0;
    }

    mj::BoxShown ShowBox(const mj::Box& box) override {
        if (box.Symbol == mj::Box::Icon::Error) {
            Print("error " + box.Text);
            return mj::BoxShown::Dismissed;
        }
        Print("lost");
        return mj::BoxShown::Showing;
    }
    // Nothing here asks the window to close.
    void BringBoxForward() override {}
    void Close() override {
        Print("closed");
        closed_ = true;
    }

private:
    std::optional<Command> Read() {
        std::string line;
        while (std::getline(in_, line)) {
            ++lineNo_;
            // A script written on Windows ends its lines with CR LF: the CR ends the line
            // as the LF does. One only; a second is part of the line.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::vector<std::string> w = Words(line);
            if (w.empty() || w[0][0] == '#') {
                continue;
            }
            auto cmd = Parse(w);
            if (!cmd) {
                throw Unreadable{lineNo_, line};
            }
            return cmd;
        }
        return std::nullopt;
    }

    // Only the lost message stays up: the error box is gone as it shows.
    bool LostShowing() const { return scene_->BoxesShowing() > 0; }

    // The key-down that showed the message goes on, and its state line follows.
    void Dismiss() {
        scene_->BoxDismissed();
        PrintState();
    }

    void Handle(const Command& c) {
        mj::SceneWindow& scene = *scene_;
        TForm1& f = scene.Form();
        switch (c.kind) {
        case Command::Key:
            // Under the message the key is the box's, and the box is the script's to dismiss.
            if (scene.KeyDown(static_cast<mj::Word>(c.a), {}) == mj::KeyOutcome::ToTheRules &&
                LostShowing()) {
                return; // its line once the message goes
            }
            break;
        case Command::Tick1:
            scene.Tick(scene.TimerId(f.Timer1));
            break;
        case Command::Tick2:
            scene.Tick(scene.TimerId(f.Timer2));
            break;
        case Command::Scroll:
            // The rules' own scrolling, with none of the window's ranges.
            f.ScrollBy(static_cast<int>(c.a), static_cast<int>(c.b));
            break;
        case Command::NoTimers:
            timers.limit = 0;
            break;
        case Command::Timers:
            timers.limit = mj::NoTimerLimit;
            break;
        case Command::Dismiss:
            if (LostShowing()) {
                Dismiss();
                return;
            }
            break;
        }
        PrintState();
    }

    static const char* TimerState(const mj::TTimer& t) {
        return t.Running() ? "on" : (t.Stuck() ? "stuck" : "off");
    }

    void PrintState() {
        const TForm1& f = scene_->Form();
        std::ostringstream s;
        s << "figure=" << f.Image2.Left() << ',' << f.Image2.Top() << " beam=" << f.Image3.Left()
          << ',' << f.Image3.Top() << ',' << f.Image3.Width() << " monster=" << f.Image4.Left()
          << ',' << f.Image4.Top() << " lives=" << f.ProgressBar1.Position()
          << " ammo=" << f.ProgressBar2.Position() << " score=" << f.ProgressBar3.Position()
          << " timer1=" << TimerState(f.Timer1) << " timer2=" << TimerState(f.Timer2)
          << " dir=" << static_cast<int>(f.PatrolDirection);
        Print(s.str());
    }

    static void Print(const std::string& line) { std::cout << line << '\n' << std::flush; }

    std::istream& in_;
    std::optional<mj::SceneWindow> scene_;
    std::size_t lineNo_ = 0;
    bool closed_ = false;
};

} // namespace

int main() {
#ifdef _WIN32
    // Byte for byte what the tool prints elsewhere: no "\r" added before each "\n", and no
    // Ctrl+Z taken for the end of the input.
    for (FILE* stream : {stdin, stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
    }
#endif
    std::ios::sync_with_stdio(false);
    try {
        Replay replay(std::cin);
        return replay.Run();
    } catch (const Unreadable& u) {
        std::cout << std::flush;
        std::cerr << "replay: line " << u.lineNo << ": cannot read \"" << u.line << "\"\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "replay: " << e.what() << '\n';
        return 1;
    }
}
