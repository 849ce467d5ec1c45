#include "shell/web/main_window.h"

#include <emscripten.h>

#include <algorithm>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#include <string>
#include <utility>

#include "shell/rects.h"
#include "shell/scene_window.h"
#include "shell/web/keys.h"

// The page's side of each call: shell/web/page.js, which hands it to the loader as
// `Module.page`.
// clang-format off
EM_JS(void, mj_page_make_window, (const char* caption, int left, int top, int width, int height,
                                  const char* font, int fontHeight), {
    Module.page.makeWindow(UTF8ToString(caption), left, top, width, height, UTF8ToString(font),
                      fontHeight);
});
EM_JS(void, mj_page_set_font_height, (int pixels), { Module.page.setFontHeight(pixels); });
EM_JS(int, mj_page_text_width, (const char* text), {
    return Module.page.textWidth(UTF8ToString(text));
});
EM_JS(int, mj_page_line_height, (), { return Module.page.lineHeight(); });
EM_JS(int, mj_page_load_picture, (const unsigned char* png, int width, int height), {
    return Module.page.loadPicture(HEAPU8, png, width, height);
});
EM_JS(int, mj_page_make_gauge, (const char* name, int left, int top, int width, int height,
                                int min, int max, int position), {
    return Module.page.makeGauge(UTF8ToString(name), left, top, width, height, min, max,
                                 position);
});
EM_JS(void, mj_page_move_gauge, (int gauge, int left, int top, int width, int height), {
    Module.page.moveGauge(gauge, left, top, width, height);
});
EM_JS(void, mj_page_set_gauge, (int gauge, int position), { Module.page.setGauge(gauge, position); });
EM_JS(void, mj_page_begin_paint, (int left, int top, int width, int height), {
    Module.page.beginPaint(left, top, width, height);
});
EM_JS(void, mj_page_end_paint, (), { Module.page.endPaint(); });
EM_JS(void, mj_page_fill_face, (int left, int top, int width, int height), {
    Module.page.fillFace(left, top, width, height);
});
EM_JS(void, mj_page_draw_picture, (int picture, int left, int top, int width, int height), {
    Module.page.drawPicture(picture, left, top, width, height);
});
EM_JS(void, mj_page_write_caption, (int left, int top, int width, int height, const char* text), {
    Module.page.writeCaption(left, top, width, height, UTF8ToString(text));
});
// A paint asked for while the program runs happens once it has returned to the page, before
// the browser's next frame: a timer of 0 ms would run only after the frame the browser makes
// when the start ends, and the scene would show a frame later. At the start it waits until
// the browser has decoded the pictures. It comes back as mj_paint.
EM_JS(void, mj_page_paint_soon, (), {
    Module.page.soon(function() { Module['_mj_paint'](); });
});
EM_JS(int, mj_page_client_width, (), { return Module.page.clientWidth(); });
EM_JS(int, mj_page_client_height, (), { return Module.page.clientHeight(); });
EM_JS(int, mj_page_bar_thickness, (), { return Module.page.barThickness(); });
EM_JS(void, mj_page_place_bars, (int hVisible, int hMax, int hExtent, int x,
                                 int vVisible, int vMax, int vExtent, int y), {
    Module.page.placeBars(hVisible !== 0, hMax, hExtent, x, vVisible !== 0, vMax, vExtent, y);
});
EM_JS(void, mj_page_show_scroll, (int x, int y), { Module.page.showScroll(x, y); });
EM_JS(void, mj_page_show_box, (const char* title, const char* text, int error), {
    Module.page.showBox(UTF8ToString(title), UTF8ToString(text), error !== 0);
});
// Its dismissal comes back as mj_box_dismissed, from inside this call too.
EM_JS(void, mj_page_dismiss_box, (), { Module.page.dismissBox(); });
EM_JS(void, mj_page_bring_box_forward, (), { Module.page.bringBoxForward(); });
// The page's interval timers: shell/web/page_timers.js, as `Module.timers`. Their ticks
// come back as mj_tick.
EM_JS(int, mj_page_start_timer, (int id, int interval), {
    return Module.timers.start(id, interval) ? 1 : 0;
});
EM_JS(void, mj_page_stop_timer, (int id), { Module.timers.stop(id); });
// The game's end ends the page's timers and their worker with it.
EM_JS(void, mj_page_end, (), { Module.timers.end(); Module.page.end(); });
// clang-format on

namespace mj::web {
namespace {

// Every key-down goes to the window; the browser keeps its default for those that would
// not take the page from the game (KeptFromTheBrowser).
EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* data) {
    auto& window = *static_cast<MainWindow*>(data);
    const Word key = VirtualKeyOfCode(event->code);
    const bool boxShowing = window.Scene().BoxesShowing() > 0;
    window.KeyDown(key, {event->shiftKey != 0, event->ctrlKey != 0, event->altKey != 0});
    return KeptFromTheBrowser(boxShowing, key, event->ctrlKey != 0 || event->metaKey != 0)
               ? EM_TRUE
               : EM_FALSE;
}

// A gauge's name for a screen reader is what its label shows: the label right above it,
// at the same left edge (empty where there is none).
std::string GaugeName(const Layout& layout, const std::string& gauge) {
    const auto bar = std::find_if(layout.ProgressBars.begin(), layout.ProgressBars.end(),
                                  [&](const ProgressBarSpec& b) { return b.Name == gauge; });
    if (bar == layout.ProgressBars.end()) {
        return {};
    }
    const LabelSpec* nearest = nullptr;
    for (const LabelSpec& label : layout.Labels) {
        const int bottom = label.Bounds.Top + label.Bounds.Height;
        if (label.Bounds.Left == bar->Bounds.Left && bottom <= bar->Bounds.Top &&
            (nearest == nullptr || bottom > nearest->Bounds.Top + nearest->Bounds.Height)) {
            nearest = &label;
        }
    }
    return nearest != nullptr ? nearest->Caption : std::string{};
}

// From the close on, the page's keys are the browser's again.
void StopListeningToKeys() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
}

} // namespace

void DecodeStoredPictures() {
    for (std::size_t i = 0; i < stored::kPictureCount; ++i) {
        const stored::Picture& picture = stored::kPictures[i];
        if (picture.pixels == stored::Pixels::Png) {
            mj_page_load_picture(picture.bits, picture.width, picture.height);
        }
    }
}

MainWindow::MainWindow(const Layout& layout, std::string title) : layout_(&layout) {
    const TRect& outer = layout.Form.Bounds;
    mj_page_make_window(layout.Form.Caption.c_str(), outer.Left, outer.Top, outer.Width,
                        outer.Height, layout.Form.FontName.c_str(), layout.Form.FontHeight);
    WindowSystem& system = *this;
    scene_ = std::make_unique<SceneWindow>(layout, system, std::move(title));
    scene_->UpdateScrollBars();
    layout_ = nullptr;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, OnKeyDown);
}

// The scene's timers give their page timers back as they go.
MainWindow::~MainWindow() {
    StopListeningToKeys();
    scene_.reset();
}

// The box's keys are the box's alone, the browser's own for its <dialog> too: the page
// dismisses it only when the scene says so.
KeyOutcome MainWindow::KeyDown(Word key, TShiftState held) {
    const KeyOutcome outcome = scene_->KeyDown(key, held);
    if (outcome == KeyOutcome::DismissesBox) {
        mj_page_dismiss_box();
    }
    return outcome;
}

bool MainWindow::StartTimer(int id, int milliseconds) {
    return mj_page_start_timer(id, milliseconds) != 0;
}

void MainWindow::StopTimer(int id) { mj_page_stop_timer(id); }

int MainWindow::ScreenDotsPerInch() {
    // A CSS pixel is 1/96 inch by definition, whatever the screen's density.
    return 96;
}

void MainWindow::SetSceneFontHeight(int pixels) { mj_page_set_font_height(pixels); }

Extent MainWindow::MeasureText(const std::string& text) {
    return {mj_page_text_width(text.c_str()), mj_page_line_height()};
}

Extent MainWindow::LoadPicture(const TImage& image) {
    const stored::Form form = image.Transparent() ? stored::Form::Keyed : stored::Form::AsStored;
    const stored::Picture* picture = stored::Find(image.Picture().c_str(), form);
    if (picture == nullptr) {
        throw ELayoutError("cannot load the picture " + image.Picture());
    }
    // This build stores its pictures as PNG files (mj_store's PNG form), which the page has
    // the browser decode.
    pictures_[&image] = mj_page_load_picture(picture->bits, picture->width, picture->height);
    return {picture->width, picture->height};
}

void MainWindow::MakeGauge(const TProgressBar& bar) {
    const TRect& r = bar.BoundsRect();
    const std::string name = layout_ != nullptr ? GaugeName(*layout_, bar.Name()) : std::string{};
    gauges_[&bar] = mj_page_make_gauge(name.c_str(), r.Left, r.Top, r.Width, r.Height, bar.Min(),
                                       bar.Max(), bar.Position());
}

void MainWindow::MoveGauge(const TProgressBar& bar, const TRect& bounds) {
    mj_page_move_gauge(gauges_.at(&bar), bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void MainWindow::SetGaugePosition(const TProgressBar& bar, int position) {
    mj_page_set_gauge(gauges_.at(&bar), position);
}

void MainWindow::Repaint(const TRect& area) {
    dirty_ = Union(dirty_, area);
    if (!paintAsked_) {
        paintAsked_ = true;
        mj_page_paint_soon();
    }
}

void MainWindow::RepaintAll() { Repaint({0, 0, mj_page_client_width(), mj_page_client_height()}); }

void MainWindow::PaintAsked() {
    paintAsked_ = false;
    const TRect dirty = std::exchange(dirty_, {});
    if (IsEmpty(dirty)) {
        return;
    }
    mj_page_begin_paint(dirty.Left, dirty.Top, dirty.Width, dirty.Height);
    scene_->Paint(dirty);
    mj_page_end_paint();
}

void MainWindow::FillWithFace(const TRect& area) {
    mj_page_fill_face(area.Left, area.Top, area.Width, area.Height);
}

void MainWindow::DrawPicture(const TImage& image, int left, int top, int width, int height,
                             const TRect&) {
    // The canvas is clipped to the dirty area while it paints.
    mj_page_draw_picture(pictures_.at(&image), left, top, width, height);
}

void MainWindow::WriteCaption(const TRect& bounds, const std::string& caption) {
    mj_page_write_caption(bounds.Left, bounds.Top, bounds.Width, bounds.Height, caption.c_str());
}

Extent MainWindow::ClientSizeWithoutBars() {
    return {mj_page_client_width(), mj_page_client_height()};
}

Extent MainWindow::ScrollBarThickness() {
    const int thickness = mj_page_bar_thickness();
    return {thickness, thickness};
}

void MainWindow::PlaceScrollBars(const ScrollState& bars, int x, int y) {
    const ScrollAxis& h = bars.Horizontal;
    const ScrollAxis& v = bars.Vertical;
    mj_page_place_bars(h.Visible, h.Maximum(), h.Extent, x, v.Visible, v.Maximum(), v.Extent, y);
    if (canvas_ != Extent{h.Extent, v.Extent}) {
        canvas_ = {h.Extent, v.Extent};
        RepaintAll();
    }
}

void MainWindow::ShowScrollPosition(int x, int y) { mj_page_show_scroll(x, y); }

// The page goes on with its events while the box shows; its dismissal comes as one of them
// (mj_box_dismissed).
BoxShown MainWindow::ShowBox(const Box& box) {
    mj_page_show_box(box.Title.c_str(), box.Text.c_str(), box.Symbol == Box::Icon::Error ? 1 : 0);
    return BoxShown::Showing;
}

void MainWindow::BringBoxForward() { mj_page_bring_box_forward(); }

// The handler that closes the window still runs to its end; nothing of the game runs after,
// and a paint it asked for has no window left to paint. (A plain timeout:
// emscripten_async_call would bring its whole browser library, main loop and full screen
// among it, into the loader for this one call.)
void MainWindow::Close() {
    StopListeningToKeys();
    dirty_ = {};
    mj_page_end();
    if (AfterClose != nullptr) {
        emscripten_set_timeout(AfterClose, 0, nullptr);
    }
}

} // namespace mj::web
