#pragma once

#include <windows.h>

#include "game/form.h"
#include "shell/scroll.h"

namespace mj::win32 {

// The main window's own scroll bars over the scene: they show while the content is larger
// than the client area, step 8 pixels a line and a client extent a page, and move the
// content only when a dragged box is let go. Scrolling by d moves every element by -d.
class ScrollBars {
public:
    static constexpr int LineStep = 8;

    ScrollBars(HWND window, TForm1& form) : window_(window), form_(form) {}

    // Works out the ranges again and shows or hides the bars for them and the window's
    // size; pulls the content back when a range shrank below the position.
    void Update();

    // WM_HSCROLL / WM_VSCROLL.
    void OnScroll(int bar, int request);

    // WM_MOUSEWHEEL (SB_VERT) / WM_MOUSEHWHEEL (SB_HORZ), as the Linux build's scroll bars
    // take the wheel: a notch (a delta of 120) scrolls the system's wheel lines of 8 pixels,
    // at most a page; with Ctrl or Shift held a page. A positive delta scrolls up, or right.
    void OnWheel(int bar, int delta, bool pageWise);

    // Moves the content to this scroll position, clamped to the ranges.
    void ScrollTo(int x, int y);

    // True while the content moves as one: its elements need no repaint of their own.
    bool Moving() const { return moving_; }
    const ScrollState& State() const { return state_; }
    int X() const { return x_; }
    int Y() const { return y_; }

private:
    HWND window_;
    TForm1& form_;
    ScrollState state_;
    bool fitted_ = false;
    SIZE fittedTo_{};
    int x_ = 0;
    int y_ = 0;
    bool moving_ = false;
    bool updating_ = false;
    // What finer wheels turned short of a whole pixel, per direction.
    double wheelRestX_ = 0;
    double wheelRestY_ = 0;
};

} // namespace mj::win32
