#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/form.h"
#include "game/layout.h"
#include "shell/scroll.h"

namespace mj {

struct Extent {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// What the scene's window needs of a window system, and nothing it could decide itself.
// Rectangles are in client coordinates, as the elements' bounds are.
class WindowSystem {
public:
    // Starting up.
    virtual int ScreenDotsPerInch() = 0;
    // From then on the scene font is this many pixels high; called once, before any text
    // is measured.
    virtual void SetSceneFontHeight(int pixels) = 0;
    // The text's extent in the scene font: its advance, and the font's line height.
    virtual Extent MeasureText(const std::string& text) = 0;
    // Makes the image's picture ready to draw and gives its natural size. Throws
    // ELayoutError when the program has no such picture.
    virtual Extent LoadPicture(const TImage& image) = 0;
    // The window system's own gauge for the bar, at its bounds and position.
    virtual void MakeGauge(const TProgressBar& bar) = 0;

    virtual void MoveGauge(const TProgressBar& bar, const TRect& bounds) = 0;
    virtual void SetGaugePosition(const TProgressBar& bar, int position) = 0;
    // Asks for a paint of the area later; SceneWindow::Paint then draws it.
    virtual void Repaint(const TRect& area) = 0;
    virtual void RepaintAll() = 0;

    // Only from within SceneWindow::Paint, on whatever the window system paints into.
    virtual void FillWithFace(const TRect& area) = 0;
    // The top-left width x height pixels of the image's picture, unstretched, at (left,
    // top), as far as they fall into `dirty`.
    virtual void DrawPicture(const TImage& image, int left, int top, int width, int height,
                             const TRect& dirty) = 0;
    // One line, from the top-left corner of `bounds`, in the scene font and text colour.
    virtual void WriteCaption(const TRect& bounds, const std::string& caption) = 0;

    // The client area as it would be with neither bar showing.
    virtual Extent ClientSizeWithoutBars() = 0;
    // Width: the vertical bar's; Height: the horizontal bar's.
    virtual Extent ScrollBarThickness() = 0;
    // Shows and hides the bars, sets their ranges and pages, and puts their boxes at x, y
    // (each within its bar's maximum).
    virtual void PlaceScrollBars(const ScrollState& bars, int x, int y) = 0;
    // The content scrolled to x, y: the bars' boxes follow.
    virtual void ShowScrollPosition(int x, int y) = 0;

    // Both return once the player has dismissed the box; ticks may be handled meanwhile.
    virtual void ShowLostBox(const std::string& text) = 0;
    // `reason` is the rules' reason, as the exception gave it.
    virtual void ShowErrorBox(const std::string& reason) = 0;
    virtual void Close() = 0;

protected:
    ~WindowSystem() = default;
};

enum class ScrollDirection { Horizontal, Vertical };

// The game's main window as every window system shows it: it owns the scene, sizes it to
// its pictures, its text and the screen's density, turns element changes into areas to
// repaint, paints it, runs the handlers, and scrolls the content. The window system below
// only carries the calls out.
class SceneWindow final : public WindowPort, public ElementObserver {
public:
    // A line of a bar or a wheel scrolls 8 pixels; a page, the client extent.
    static constexpr int LineStep = 8;
    // A wheel's notch, in the units both Qt and Windows count its turn in.
    static constexpr int WheelNotch = 120;

    // Makes the scene and sizes it. The window system puts its window where it belongs,
    // then calls UpdateScrollBars once, as it does whenever its size changes.
    SceneWindow(const Layout& layout, WindowSystem& system, TimerPort& timers);
    ~SceneWindow();
    SceneWindow(const SceneWindow&) = delete;
    SceneWindow& operator=(const SceneWindow&) = delete;

    TForm1& Form() { return *form_; }
    const TForm1& Form() const { return *form_; }

    // Runs a key's or a tick's handler. An exception ends the handler; the player learns
    // why from the error box, then the game goes on.
    template <typename Handler>
    void RunHandler(Handler&& handler) {
        try {
            handler();
        } catch (const std::exception& e) {
            system_.ShowErrorBox(e.what());
        }
    }

    // Fills the dirty area with the face colour, then draws the elements that meet it
    // bottom to top in the layout's order: pictures at their natural size from their
    // top-left corner, clipped to the element; labels on the face colour. The gauges are
    // the window system's own, above it all.
    void Paint(const TRect& dirty) const;

    // The scroll bars.
    const ScrollState& Bars() const { return bars_; }
    int ScrollX() const { return x_; }
    int ScrollY() const { return y_; }
    // Moves the content to this scroll position, clamped to the ranges.
    void ScrollTo(int x, int y);
    void ScrollAlong(ScrollDirection direction, int position);
    void ScrollByLines(ScrollDirection direction, int lines);
    void ScrollByPages(ScrollDirection direction, int pages);
    // A turn of `delta` (WheelNotch a notch; positive towards the content's end) scrolls
    // `lines` lines a notch, what finer wheels turn short of a pixel kept for the next
    // turn, at most a page; `pageWise` (Ctrl or Shift held, or a system set to pages) a
    // page a notch. As a Qt scroll bar takes the wheel.
    void TurnWheel(ScrollDirection direction, int delta, unsigned lines, bool pageWise);
    // Works out the ranges again and places the bars for them and the window's size;
    // pulls the content back when a range shrank below the position.
    void UpdateScrollBars();

    // WindowPort
    void ShowLostMessage(const std::string& text) override;
    void CloseMainWindow() override;

    // ElementObserver
    void ElementChanged(const TElement& element, const TRect& before, const TRect& after) override;

private:
    void SizePicturesToTheirPictures();
    void FitToScreenDensity(const FormSpec& form);
    void SizeLabelsToTheirText();
    void MakeGauges();
    const ScrollAxis& Axis(ScrollDirection direction) const;
    int Position(ScrollDirection direction) const;

    WindowSystem& system_;
    std::unique_ptr<TForm1> form_;
    std::map<const TElement*, Extent> pictures_;
    std::vector<const TProgressBar*> gauges_;
    ScrollState bars_;
    bool barsPlaced_ = false;
    Extent barsPlacedFor_;
    bool placingBars_ = false;
    int x_ = 0;
    int y_ = 0;
    bool scrollingAsOne_ = false;
    // What finer wheels turned short of a whole pixel, per direction.
    double wheelRestX_ = 0;
    double wheelRestY_ = 0;
};

} // namespace mj
