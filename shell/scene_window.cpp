#include "shell/scene_window.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "shell/density.h"
#include "shell/key_filter.h"
#include "shell/rects.h"

namespace mj {
SceneWindow::SceneWindow(const Layout& layout, WindowSystem& system, std::string title, TabKey tab)
    : system_(system),
      title_(std::move(title)),
      tab_(tab),
      timers_(system),
      form_(std::make_unique<TForm1>(layout, *this, timers_)) {
    // Labels measure their text in the font the density gives; the density's scaling
    // moves the pictures as sized to their pictures.
    SizePicturesToTheirPictures();
    FitToScreenDensity(layout.Form);
    SizeLabelsToTheirText();
    MakeGauges();
    form_->SetObserver(this);
}

SceneWindow::~SceneWindow() = default;

void SceneWindow::SizePicturesToTheirPictures() {
    for (TImage* image : {&form_->Image1, &form_->Image2, &form_->Image3, &form_->Image4}) {
        const Extent size = system_.LoadPicture(*image);
        // Recorded for every image, autosized or not. Paint recognises images by this map and
        // draws no more than the natural size, even where density scaling has made the element
        // larger.
        pictures_.emplace(image, size);
        if (image->AutoSize()) {
            image->SetWidth(size.Width);
            image->SetHeight(size.Height);
        }
    }
}

// The layout is stored for the design density; on a denser screen the font grows with
// the density first, and then the scene with the font's actual text height.
void SceneWindow::FitToScreenDensity(const FormSpec& form) {
    const int dpi = system_.ScreenDotsPerInch();
    const bool asStored = dpi == form.PixelsPerInch;
    // The font height follows the dots per inch, rounded to a whole pixel: a stored height of 13
    // at 96 becomes 19.5 at 144, and so 20.
    system_.SetSceneFontHeight(
        asStored ? form.FontHeight
                 : static_cast<int>(std::lround(static_cast<double>(form.FontHeight) * dpi /
                                                form.PixelsPerInch)));
    // At the design density the bounds stay as stored, even if this system's font measures
    // differently from form.TextHeight.
    if (asStored) {
        return;
    }
    const int textHeight = system_.MeasureText("0").Height;
    if (textHeight == form.TextHeight) {
        return;
    }
    for (TElement* e : form_->Controls()) {
        e->SetBounds(ScaleBounds(e->BoundsRect(), textHeight, form.TextHeight));
    }
}

void SceneWindow::SizeLabelsToTheirText() {
    for (TLabel* label : {&form_->Label1, &form_->Label2, &form_->Label3}) {
        if (label->AutoSize()) {
            const Extent text = system_.MeasureText(label->Caption());
            label->SetWidth(text.Width);
            label->SetHeight(text.Height);
        }
    }
}

void SceneWindow::MakeGauges() {
    for (TProgressBar* bar : {&form_->ProgressBar1, &form_->ProgressBar2, &form_->ProgressBar3}) {
        system_.MakeGauge(*bar);
        gauges_.push_back(bar);
    }
}

KeyOutcome SceneWindow::KeyDown(Word key, TShiftState held) {
    if (closed_) {
        return KeyOutcome::LeftToSystem;
    }
    if (!boxes_.empty()) {
        switch (KeyInBox(key, held)) {
        case BoxKey::Dismisses:
            return KeyOutcome::DismissesBox;
        case BoxKey::StaysPut:
            return KeyOutcome::KeptByBox;
        case BoxKey::Ignored:
            return KeyOutcome::LeftToSystem;
        }
    }
    if (tab_ == TabKey::MovesTheFocus && !ReachesTheRules(key, held)) {
        return KeyOutcome::LeftToSystem;
    }
    Handle(form_->KeyDown(key, held));
    return KeyOutcome::ToTheRules;
}

void SceneWindow::Tick(int id) {
    TTimer* timer = timers_.Find(id);
    // Unlike KeyDown, this does not look at boxShowing_: the timers run on under a box.
    if (timer == nullptr || closed_) {
        return;
    }
    try {
        timer->Tick();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

bool SceneWindow::CloseRequested() {
    if (closed_) {
        return true;
    }
    if (!boxes_.empty()) {
        system_.BringBoxForward();
        return false;
    }
    CloseMainWindow();
    return true;
}

void SceneWindow::Handle(Handling run) {
    if (run.Done()) {
        ReportEnded(run);
        return;
    }
    // Only a key-down waits, and no key reaches the rules while the box it waits for shows.
    assert(waiting_.Done() && "a second handler waits for the player");
    waiting_ = std::move(run);
}

void SceneWindow::ReportEnded(const Handling& run) {
    try {
        run.RethrowIfRaised();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

void SceneWindow::ShowErrorBox(const std::string& reason) {
    if (!closed_) {
        ShowOnTop(ErrorBox(title_, reason), false);
    }
}

bool SceneWindow::ShowLostMessage(const std::string& text) {
    // The rules never ask twice from one run; a window closed meanwhile has nobody to ask.
    return closed_ || ShowOnTop(LostBox(title_, text), true);
}

// A box the system could not show is as good as dismissed: nobody could dismiss it, and the
// handler that would wait for it goes on.
bool SceneWindow::ShowOnTop(const Box& box, bool lost) {
    boxes_.push_back(lost);
    const std::size_t at = boxes_.size();
    if (system_.ShowBox(box) == BoxShown::Showing) {
        return false;
    }
    // A modal loop dismisses the boxes shown from inside it before its own.
    assert(boxes_.size() == at);
    boxes_.resize(at - 1);
    return true;
}

void SceneWindow::BoxDismissed() {
    if (boxes_.empty()) {
        return;
    }
    const bool lost = boxes_.back();
    boxes_.pop_back();
    if (lost) {
        Handling run = std::exchange(waiting_, {});
        run.Resume();
        Handle(std::move(run));
    }
}

// The handler that closes the window still runs to its end; the program stops after it.
// From here on the scene asks the system for nothing.
void SceneWindow::CloseMainWindow() {
    if (!closed_) {
        closed_ = true;
        system_.Close();
    }
}

void SceneWindow::ElementChanged(const TElement& element, const TRect& before, const TRect& after) {
    if (closed_) {
        return;
    }
    const bool moved = !(before == after);
    if (std::find(gauges_.begin(), gauges_.end(), &element) != gauges_.end()) {
        const auto& bar = static_cast<const TProgressBar&>(element);
        if (moved) {
            system_.MoveGauge(bar, after);
        }
        system_.SetGaugePosition(bar, bar.Position());
    } else if (!scrollingAsOne_) {
        // Content scrolling as one is repainted whole, once it has moved.
        system_.Repaint(before);
        system_.Repaint(after);
    }
    if (!scrollingAsOne_ && moved) {
        UpdateScrollBars();
    }
}

void SceneWindow::Paint(const TRect& dirty) const {
    if (closed_) {
        return;
    }
    system_.FillWithFace(dirty);
    for (const TElement* e : form_->Controls()) {
        const TRect& bounds = e->BoundsRect();
        if (!Meet(bounds, dirty)) {
            continue;
        }
        if (const auto it = pictures_.find(e); it != pictures_.end()) {
            system_.DrawPicture(static_cast<const TImage&>(*e), bounds.Left, bounds.Top,
                                std::min(bounds.Width, it->second.Width),
                                std::min(bounds.Height, it->second.Height), dirty);
        } else if (const auto* label = dynamic_cast<const TLabel*>(e)) {
            system_.FillWithFace(bounds);
            system_.WriteCaption(bounds, label->Caption());
        }
    }
}

const ScrollAxis& SceneWindow::Axis(ScrollDirection direction) const {
    return direction == ScrollDirection::Horizontal ? bars_.Horizontal : bars_.Vertical;
}

int SceneWindow::Position(ScrollDirection direction) const {
    return direction == ScrollDirection::Horizontal ? x_ : y_;
}

void SceneWindow::ScrollTo(int x, int y) {
    if (closed_) {
        return;
    }
    x = std::clamp(x, 0, bars_.Horizontal.Maximum());
    y = std::clamp(y, 0, bars_.Vertical.Maximum());
    const int dx = x - x_;
    const int dy = y - y_;
    if (dx == 0 && dy == 0) {
        return;
    }
    scrollingAsOne_ = true;
    form_->ScrollBy(dx, dy);
    scrollingAsOne_ = false;
    x_ = x;
    y_ = y;
    system_.ShowScrollPosition(x_, y_);
    system_.RepaintAll();
    UpdateScrollBars();
}

void SceneWindow::ScrollAlong(ScrollDirection direction, int position) {
    if (direction == ScrollDirection::Horizontal) {
        ScrollTo(position, y_);
    } else {
        ScrollTo(x_, position);
    }
}

void SceneWindow::ScrollByLines(ScrollDirection direction, int lines) {
    ScrollAlong(direction, Position(direction) + lines * LineStep);
}

void SceneWindow::ScrollByPages(ScrollDirection direction, int pages) {
    ScrollAlong(direction, Position(direction) + pages * Axis(direction).Extent);
}

void SceneWindow::TurnWheel(ScrollDirection direction, int delta, unsigned lines, bool pageWise) {
    const ScrollAxis& axis = Axis(direction);
    if (!axis.Visible) {
        return;
    }
    const double notches = delta / static_cast<double>(WheelNotch);
    // A window no larger than its bar leaves an extent of 0; a page of one pixel still lets the
    // wheel move.
    const int page = std::max(1, axis.Extent);
    double& rest = direction == ScrollDirection::Horizontal ? wheelRestX_ : wheelRestY_;
    int by = 0;
    if (pageWise) {
        by = std::clamp(static_cast<int>(notches * page), -page, page);
        rest = 0;
    } else {
        if (rest != 0 && (rest < 0) != (notches < 0)) {
            rest = 0; // turned the other way
        }
        // With 3 lines a notch, a delta of 8 is 8 / 120 * 3 * 8 = 1.6 pixels: it scrolls 1 and
        // keeps 0.6. The next such turn makes 2.2, scrolls 2 and keeps 0.2.
        rest += notches * static_cast<double>(lines) * LineStep;
        by = std::clamp(static_cast<int>(rest), -page, page);
        // Takes off the whole part before the page limit, so pixels beyond a page are dropped, not
        // saved for the next turn.
        rest -= static_cast<int>(rest);
    }
    if (by != 0) {
        ScrollAlong(direction, Position(direction) + by);
    }
}

void SceneWindow::UpdateScrollBars() {
    if (placingBars_ || closed_) {
        // Placing a bar may resize the client area from inside; the layout already
        // allowed for it.
        return;
    }
    int rangeX = 0;
    int rangeY = 0;
    ContentRanges(form_->Controls(), x_, y_, rangeX, rangeY);
    const Extent size = system_.ClientSizeWithoutBars();
    const Extent bar = system_.ScrollBarThickness();
    // Most moves leave the ranges as they were: then the bars have nothing to do. Bars that
    // changed their thickness (a touch screen's are a finger's) take another layout, even
    // in a client area the same size: the page may resize it before it says the new one.
    if (barsPlaced_ && rangeX == bars_.Horizontal.Range && rangeY == bars_.Vertical.Range &&
        size == barsPlacedFor_ && bar == barsPlacedWith_) {
        return;
    }
    bars_ = LayOutScrollBars(rangeX, rangeY, size.Width, size.Height, bar.Width, bar.Height);
    barsPlaced_ = true;
    barsPlacedFor_ = size;
    barsPlacedWith_ = bar;

    placingBars_ = true;
    system_.PlaceScrollBars(bars_, std::min(x_, bars_.Horizontal.Maximum()),
                            std::min(y_, bars_.Vertical.Maximum()));
    placingBars_ = false;
    // A range that shrank below the position scrolls the content back into it.
    if (x_ > bars_.Horizontal.Maximum() || y_ > bars_.Vertical.Maximum()) {
        ScrollTo(x_, y_);
    }
}

} // namespace mj
