#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/form.h"

namespace mj::test {

// The main window as the game stores it, written out so the rules can be tested without Qt.
inline Layout StartLayout() {
    Layout l;
    l.Form = {"Form1", "TForm1", "Form1", {185, 113, 731, 641},          "MS Sans Serif", 11,
              96,      13,       true,    {{"OnKeyDown", "FormKeyDown"}}};
    l.Images = {{"Image1", {40, 48, 957, 612}, {"background.bmp", true, false}},
                {"Image2", {10, 320, 76, 121}, {"figure.bmp", true, true}},
                {"Image3", {67, 344, 13, 9}, {"flame.bmp", false, false}},
                {"Image4", {440, 120, 116, 184}, {"monster.bmp", true, true}}};
    l.Labels = {{"Label1", {40, 0, 30, 13}, "Leben", true},
                {"Label2", {264, 0, 40, 13}, "Munition", true},
                {"Label3", {96, 664, 28, 13}, "Score", true}};
    l.ProgressBars = {{"ProgressBar1", {40, 16, 41, 17}, 0, 4, 4},
                      {"ProgressBar2", {264, 16, 150, 17}, 0, 10, 10},
                      {"ProgressBar3", {96, 680, 905, 17}, 0, 100, 0}};
    l.Timers = {{"Timer1", 100, false, "Timer1Timer"}, {"Timer2", 200, true, "Timer2Timer"}};
    l.ControlOrder = {"Image1", "Label1", "Label2",       "Label3",       "Image2",
                      "Image3", "Image4", "ProgressBar1", "ProgressBar2", "ProgressBar3"};
    return l;
}

// A window that waits for the player in a modal loop (`whileLost` is what that loop does),
// or, when `returnsToLoop`, one that returns to its event loop: the handler then waits until
// whoever holds its run resumes it (Scene::Dismiss).
struct FakeWindow final : WindowPort {
    std::vector<std::string> events;
    std::function<void()> whileLost;
    bool returnsToLoop = false;

    bool ShowLostMessage(const std::string& text) override {
        events.push_back("lost:" + text);
        if (returnsToLoop) {
            return false;
        }
        if (whileLost) {
            whileLost();
        }
        events.push_back("dismissed");
        return true;
    }
    void CloseMainWindow() override { events.push_back("closed"); }
};

struct FakeTimers final : TimerPort {
    bool available = true;
    int acquired = 0;
    int released = 0;
    bool Acquire(TTimer&) override {
        ++acquired;
        return available;
    }
    void Release(TTimer&) override { ++released; }
};

// One main window with fakes of both ports.
struct Scene {
    FakeWindow window;
    FakeTimers timers;
    TForm1 form{StartLayout(), window, timers};

    // The key-down's run while it waits at the lost message.
    Handling waiting;

    // Raises what the handler raised, as the shell's error box would show it.
    void Key(Word k) {
        Handling run = form.KeyDown(k, {});
        if (run.Done()) {
            run.RethrowIfRaised();
        } else {
            waiting = std::move(run);
        }
    }
    // The player dismisses the lost message the handler waits at.
    void Dismiss() {
        window.events.push_back("dismissed");
        waiting.Resume();
    }
    void Ticks2(int n) {
        for (int i = 0; i < n; ++i) {
            form.Timer2.Tick();
        }
    }
};

} // namespace mj::test
