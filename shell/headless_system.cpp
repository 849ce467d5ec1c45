/*
 * Keeps timers in a map from id to interval and answers size queries from the layout's own
 * numbers, so a scene can run with no window system. Timer misuse is written to a list instead of
 * stopping the run.
 */
#include "shell/headless_system.h"

#include <algorithm>

namespace mj {

bool TimersThatRunOut::StartTimer(int id, int milliseconds) {
    if (limit != NoTimerLimit && static_cast<int>(running_.size()) >= limit) {
        return false;
    }
    // emplace leaves an existing entry alone: a timer started twice keeps its first interval, the
    // second start is noted, and the call still returns true.
    if (!running_.emplace(id, milliseconds).second) {
        misuses_.push_back("timer " + std::to_string(id) + " started while it runs");
    }
    return true;
}

void TimersThatRunOut::StopTimer(int id) {
    if (running_.erase(id) == 0) {
        misuses_.push_back("timer " + std::to_string(id) + " stopped while it does not run");
    }
}

int TimersThatRunOut::IdOf(int interval) const {
    const auto it = std::find_if(running_.begin(), running_.end(), [interval](const auto& entry) {
        return entry.second == interval;
    });
    return it != running_.end() ? it->first : 0;
}

HeadlessSystem::HeadlessSystem(const Layout& layout)
    : dotsPerInch_(layout.Form.PixelsPerInch),
      textHeight_(layout.Form.TextHeight) {
    for (const LabelSpec& label : layout.Labels) {
        captions_.emplace(label.Caption, Extent{label.Bounds.Width, label.Bounds.Height});
    }
}

Extent HeadlessSystem::MeasureText(const std::string& text) {
    const auto it = captions_.find(text);
    // Text that is no label's caption gets width 0 and the layout's text height.
    return it != captions_.end() ? it->second : Extent{0, textHeight_};
}

Extent HeadlessSystem::LoadPicture(const TImage& image) { return {image.Width(), image.Height()}; }

} // namespace mj
