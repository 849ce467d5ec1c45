#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/layout.h"
#include "shell/scene_window.h"

namespace mj {

// A window system's timers that tick only when told to and may run out: the one stand-in for
// them wherever no window system runs (the replay tool, the fuzzer, the shell's tests). It
// holds at most `limit` timers at once, counted as TimerTable counts its own: 0 leaves none
// to give, NoTimerLimit gives as many as are asked for.
class TimersThatRunOut final : public SystemTimers {
public:
    int limit = NoTimerLimit;

    bool StartTimer(int id, int milliseconds) override;
    void StopTimer(int id) override;

    // The running timers: id -> interval.
    const std::map<int, int>& Running() const { return running_; }
    // The id of a running timer of that interval, or 0.
    int IdOf(int interval) const;
    // What no window system would take, as it happened: an id started while it runs, or
    // stopped while it does not.
    const std::vector<std::string>& Misuses() const { return misuses_; }

private:
    std::map<int, int> running_;
    std::vector<std::string> misuses_;
};

// A window system with no screen, for a scene driven from a script. Its scene is the layout
// as stored: the screen at the layout's own density, every picture exactly as large as its
// element, every caption as large as its label, so nothing is scaled or sized. It draws
// nothing and shows no bars; its timers tick when the script says, by the id the scene
// gives (SceneWindow::TimerId); what becomes of a box is the script's, in whatever derives
// from it.
class HeadlessSystem : public WindowSystem {
public:
    explicit HeadlessSystem(const Layout& layout);

    TimersThatRunOut timers;

    int ScreenDotsPerInch() override { return dotsPerInch_; }
    void SetSceneFontHeight(int) override {}
    Extent MeasureText(const std::string& text) override;
    Extent LoadPicture(const TImage& image) override;
    void MakeGauge(const TProgressBar&) override {}
    void MoveGauge(const TProgressBar&, const TRect&) override {}
    void SetGaugePosition(const TProgressBar&, int) override {}
    void Repaint(const TRect&) override {}
    void RepaintAll() override {}
    void FillWithFace(const TRect&) override {}
    void DrawPicture(const TImage&, int, int, int, int, const TRect&) override {}
    void WriteCaption(const TRect&, const std::string&) override {}
    Extent ClientSizeWithoutBars() override { return {}; }
    Extent ScrollBarThickness() override { return {}; }
    void PlaceScrollBars(const ScrollState&, int, int) override {}
    void ShowScrollPosition(int, int) override {}

    bool StartTimer(int id, int milliseconds) override {
        return timers.StartTimer(id, milliseconds);
    }
    void StopTimer(int id) override { timers.StopTimer(id); }

protected:
    ~HeadlessSystem() = default;

private:
    int dotsPerInch_;
    int textHeight_;
    std::map<std::string, Extent> captions_;
};

} // namespace mj
