#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/form.h"
#include "game/handling.h"
#include "game/layout.h"
#include "shell/boxes.h"
#include "shell/colour_key.h"
#include "shell/scroll.h"
#include "shell/start.h"
#include "shell/stored_pictures.h"
#include "shell/timer_table.h"
#include "shell/virtual_keys.h"

// The one header of the shared shell a back end includes: with it come the key vocabulary,
// the boxes, the start order, the timer table and the pictures as the program carries them.

namespace mj {

enum class ScrollDirection { Horizontal, Vertical };

// What became of a box the window system was asked to show.
enum class BoxShown { Dismissed, Showing, Failed };

// What a key-down on the main window comes to; a back end carries it out. ToTheRules: the
// rules have run for it. DismissesBox: the box on top is to be dismissed, as its button
// would (the system then reports it gone as it reports any dismissal). KeptByBox: the box
// takes it and nothing follows. LeftToSystem: whatever the system does with the key; the
// game has none of it.
enum class KeyOutcome { ToTheRules, DismissesBox, KeptByBox, LeftToSystem };

// What Tab alone or with Shift does on the window: on a desktop it moves the focus between
// the window's controls and never reaches the rules; a window with no focus to move (a
// headless one, driven by a script) hands it on like any other key.
enum class TabKey { MovesTheFocus, ReachesTheRules };

// How a wheel's turn scrolls, on every window system. A turn that has a vertical part
// scrolls vertically; Ctrl or Shift held makes it a page a notch; out of the box a desktop
// scrolls three lines a notch.
constexpr unsigned DefaultWheelLines = 3;
constexpr ScrollDirection WheelDirection(int dx, int dy) {
    return dx != 0 && dy == 0 ? ScrollDirection::Horizontal : ScrollDirection::Vertical;
}
constexpr bool WheelPageWise(TShiftState held) { return held.Shift || held.Ctrl; }

struct Extent {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// What the scene's window needs of a window system, and nothing it could decide itself.
// Rectangles are in client coordinates, as the elements' bounds are.
class WindowSystem : public SystemTimers {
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

    // Shows the box over whatever shows. A system that waits in a modal loop, the ticks
    // going on, returns Dismissed once the player has dismissed it; one that must return to
    // its event loop meanwhile returns Showing and calls SceneWindow::BoxDismissed when the
    // player has dismissed the box on top. Failed when it could not show it at all.
    virtual BoxShown ShowBox(const Box& box) = 0;
    // The box on top comes to the front and takes the focus, as the system does when the
    // player reaches for a window under it.
    virtual void BringBoxForward() = 0;
    // The main window goes; the program ends once the event in hand has been handled.
    virtual void Close() = 0;

protected:
    ~WindowSystem() = default;
};

// The game's main window as every window system shows it: it owns the scene, sizes it to
// its pictures, its text and the screen's density, turns element changes into areas to
// repaint, paints it, scrolls the content, and takes every event a window system turns its
// own into: key-downs, ticks, close requests, scrolling and a box's dismissal. What reaches
// the rules, and what happens while a box shows, is decided here. The window system below
// only carries the calls out.
class SceneWindow final : public WindowPort, public ElementObserver {
public:
    // A line of a bar or a wheel scrolls 8 pixels; a page, the client extent.
    static constexpr int LineStep = 8;
    // A wheel's notch, in the units both Qt and Windows count its turn in.
    static constexpr int WheelNotch = 120;

    // Makes the scene and sizes it; `title` is the application's, which the boxes carry.
    // The window system puts its window where it belongs, then calls UpdateScrollBars
    // once, as it does whenever its size changes.
    SceneWindow(const Layout& layout, WindowSystem& system, std::string title,
                TabKey tab = TabKey::MovesTheFocus);
    ~SceneWindow();
    SceneWindow(const SceneWindow&) = delete;
    SceneWindow& operator=(const SceneWindow&) = delete;

    TForm1& Form() { return *form_; }
    const TForm1& Form() const { return *form_; }

    // A key-down on the main window, as a Windows virtual-key code. Tab alone or with
    // Shift is the focus's (unless TabKey says otherwise), keys under a box are the box's
    // (KeyInBox), and a closed window takes none: those never reach the rules.
    KeyOutcome KeyDown(Word key, TShiftState held);
    // A tick of the system's timer `id`; one of a timer stopped meanwhile is dropped, and
    // a closed window takes none.
    void Tick(int id);
    // The id of the system timer that serves the scene's timer; 0 while it holds none. A
    // system that ticks a timer by its name, as a script does, ticks this id.
    int TimerId(const TTimer& timer) const { return timers_.IdOf(timer); }
    // The player asks the window to close: its frame's close box, its system menu, Alt+F4,
    // a task bar's entry. Whether the window closes (or has closed): while a box shows
    // nothing closes, and the system brings the box forward.
    bool CloseRequested();
    // The box on top, which ShowBox left showing, has been dismissed: a handler waiting
    // for it goes on. Nothing when no box shows.
    void BoxDismissed();
    // How many boxes show: an error box may come over the lost message.
    int BoxesShowing() const { return static_cast<int>(boxes_.size()); }
    bool Closed() const { return closed_; }
    const std::string& Title() const { return title_; }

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
    bool ShowLostMessage(const std::string& text) override;
    void CloseMainWindow() override;

    // ElementObserver
    void ElementChanged(const TElement& element, const TRect& before, const TRect& after) override;

private:
    // Runs a handler to its end or its wait. What it raised ends it; the player learns
    // why from the error box, then the game goes on.
    void Handle(Handling run);
    void ReportEnded(const Handling& run);
    void ShowErrorBox(const std::string& reason);
    // Shows the box; whether it is gone already.
    bool ShowOnTop(const Box& box, bool lost);
    void SizePicturesToTheirPictures();
    void FitToScreenDensity(const FormSpec& form);
    void SizeLabelsToTheirText();
    void MakeGauges();
    const ScrollAxis& Axis(ScrollDirection direction) const;
    int Position(ScrollDirection direction) const;

    WindowSystem& system_;
    std::string title_;
    TabKey tab_;
    // Outlives the scene, whose timers give their system timers back as they go.
    TimerTable timers_;
    std::unique_ptr<TForm1> form_;
    // The boxes that show, bottom to top: whether each is the lost message.
    std::vector<bool> boxes_;
    // The key-down's run that waits at the lost message, its one owner: resumed once it is
    // dismissed, or destroyed with the window, before the scene it acts on.
    Handling waiting_;
    bool closed_ = false;
    std::map<const TElement*, Extent> pictures_;
    std::vector<const TProgressBar*> gauges_;
    ScrollState bars_;
    bool barsPlaced_ = false;
    Extent barsPlacedFor_;
    Extent barsPlacedWith_;
    bool placingBars_ = false;
    int x_ = 0;
    int y_ = 0;
    bool scrollingAsOne_ = false;
    // What finer wheels turned short of a whole pixel, per direction.
    double wheelRestX_ = 0;
    double wheelRestY_ = 0;
};

} // namespace mj
