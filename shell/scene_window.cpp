/*
 * Stands between the game's form and a window system: construction sizes the elements, key-downs
 * and ticks go in to the form and its timers, and the element changes they cause come back through
 * ElementChanged as repaints, gauge updates and new scroll ranges. A handler that stops at a box
 * is kept in waitingRun_, with its resume point in waitingAt_, until BoxDismissed continues it.
 * Element bounds already include the scrolling, so x_ and y_ must change together with
 * form_->ScrollBy.
 */
#include "shell/scene_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shell/density.h"
#include "shell/key_filter.h"

namespace mj {
namespace {

// Edges in 64 bits: nothing bounds an element, its far edges may lie beyond an int.
bool Meet(const TRect& a, const TRect& b) {
    if (a.Width <= 0 || a.Height <= 0 || b.Width <= 0 || b.Height <= 0) {
        return false;
    }
    const auto right = [](const TRect& r) { return static_cast<long long>(r.Left) + r.Width; };
    const auto bottom = [](const TRect& r) { return static_cast<long long>(r.Top) + r.Height; };
    // Edges are half-open, so rectangles that merely touch do not meet: with a at Left 0, Width 10
    // and b at Left 10, the test 10 < 10 fails.
    return a.Left < right(b) && b.Left < right(a) && a.Top < bottom(b) && b.Top < bottom(a);
}

} // namespace

SceneWindow::SceneWindow(const Layout& layout, WindowSystem& system, std::string title)
    : system_(system),
      title_(std::move(title)),
      timers_(system),
      form_(std::make_unique<TForm1>(layout, *this, timers_)) {
    // Labels measure their text in the font the density gives; the density's scaling
    // moves the pictures as sized to their pictures.
    SizePicturesToTheirPictures();
    FitToScreenDensity(layout.Form);
    SizeLabelsToTheirText();
    MakeGauges();
    // Attached last, so the sizing above reaches no ElementChanged: it asks for no repaint and
    // lays out no scroll bars before the window system has placed its window.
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

bool SceneWindow::KeyDown(Word key, TShiftState held) {
    if (closed_ || boxShowing_ || !ReachesTheRules(key, held)) {
        return false;
    }
    Handle(form_->KeyDown(key, held));
    return true;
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
    if (boxShowing_) {
        return false;
    }
    CloseMainWindow();
    return true;
}

void SceneWindow::Handle(Handling run) {
    if (run.Done()) {
        ReportEnded(run);
    } else {
        // One slot is enough, because a handler waits behind a box and KeyDown takes no key while
        // boxShowing_ is set.
        waitingRun_ = std::move(run);
    }
}

void SceneWindow::ReportEnded(const Handling& run) {
    try {
        run.RethrowIfRaised();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

void SceneWindow::ShowErrorBox(const std::string& reason) {
    // Set before the call, because a modal ShowBox lets events in while it waits, and KeyDown and
    // CloseRequested must already refuse them. If ShowBox returns false, the flag stays set until
    // BoxDismissed.
    boxShowing_ = true;
    if (system_.ShowBox(ErrorBox(title_, reason))) {
        boxShowing_ = false;
    }
}

bool SceneWindow::ShowLostMessage(const std::string& text, co::coroutine_handle<> handler) {
    boxShowing_ = true;
    if (system_.ShowBox(LostBox(title_, text))) {
        boxShowing_ = false;
        return true;
    }
    // Kept only when the box is still showing; after a true return the handler needs no resuming.
    waitingAt_ = handler;
    return false;
}

void SceneWindow::BoxDismissed() {
    if (!boxShowing_) {
        return;
    }
    // Cleared before the handler resumes, since it may show another box and set the flag again;
    // clearing afterwards would lose that. An error box leaves waitingAt_ empty, so its dismissal
    // ends here.
    boxShowing_ = false;
    // Not const: the experimental library's handle resumes only as a mutable one.
    if (co::coroutine_handle<> at = std::exchange(waitingAt_, {})) {
        at.resume();
        // The resumed handler has either ended, and what it raised is reported, or stopped at a
        // further box, and Handle puts it back into waitingRun_.
        Handle(std::exchange(waitingRun_, {}));
    }
}

// The handler that closes the window still runs to its end; the program stops after it.
void SceneWindow::CloseMainWindow() {
    if (!closed_) {
        closed_ = true;
        system_.Close();
    }
}

void SceneWindow::ElementChanged(const TElement& element, const TRect& before, const TRect& after) {
    const bool moved = !(before == after);
    if (std::find(gauges_.begin(), gauges_.end(), &element) != gauges_.end()) {
        const auto& bar = static_cast<const TProgressBar&>(element);
        // Gauges are moved one by one even while the content scrolls as one, because Paint does
        // not draw them and a full repaint would leave them behind.
        if (moved) {
            system_.MoveGauge(bar, after);
        }
        system_.SetGaugePosition(bar, bar.Position());
    } else if (!scrollingAsOne_) {
        // Content scrolling as one is repainted whole, once it has moved.
        system_.Repaint(before);
        system_.Repaint(after);
    }
    // During ScrollBy the elements have moved but x_ and y_ are still old, so ranges worked out
    // now would be wrong: an edge at 500 scrolled by 8 stands at 492, and with x_ still 0 the
    // range would come out as 492.
    if (!scrollingAsOne_ && moved) {
        UpdateScrollBars();
    }
}

void SceneWindow::Paint(const TRect& dirty) const {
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
            // Covers whatever earlier elements drew beneath the label, so the caption stands on
            // plain face colour.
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
    // A direction whose content fits has a maximum of 0, so its position returns to 0.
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
    if (placingBars_) {
        // Placing a bar may resize the client area from inside; the layout already
        // allowed for it.
        return;
    }
    int rangeX = 0;
    int rangeY = 0;
    ContentRanges(form_->Controls(), x_, y_, rangeX, rangeY);
    const Extent size = system_.ClientSizeWithoutBars();
    // Most moves leave the ranges as they were: then the bars have nothing to do.
    if (barsPlaced_ && rangeX == bars_.Horizontal.Range && rangeY == bars_.Vertical.Range &&
        size == barsPlacedFor_) {
        return;
    }
    const Extent bar = system_.ScrollBarThickness();
    bars_ = LayOutScrollBars(rangeX, rangeY, size.Width, size.Height, bar.Width, bar.Height);
    // Until this is set the early return is barred, so the first call places the bars even if
    // ranges and size equal the members' initial zeros.
    barsPlaced_ = true;
    barsPlacedFor_ = size;

    placingBars_ = true;
    // The boxes must lie within their maximums, while x_ and y_ may still exceed them until the
    // content is pulled back below.
    system_.PlaceScrollBars(bars_, std::min(x_, bars_.Horizontal.Maximum()),
                            std::min(y_, bars_.Vertical.Maximum()));
    placingBars_ = false;
    // A range that shrank below the position scrolls the content back into it.
    if (x_ > bars_.Horizontal.Maximum() || y_ > bars_.Vertical.Maximum()) {
        // Relies on ScrollTo's clamp: if the range falls from 500 to 400 with an extent of 300, an
        // x_ of 200 becomes 100. The UpdateScrollBars call inside it then finds ranges and size
        // unchanged and returns.
        ScrollTo(x_, y_);
    }
}

} // namespace mj
