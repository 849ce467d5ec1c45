#pragma once

#include <windows.h>

#include <optional>

#include "shell/scene_window.h"

namespace mj::win32 {

// What a scroll bar's request (WM_HSCROLL / WM_VSCROLL) asks of the scene: so many lines or
// pages on, to a position, or to where its box was let go (SB_THUMBPOSITION: read from the
// bar). While the box is dragged the content stays put: nothing.
struct ScrollRequest {
    enum class Kind { Lines, Pages, To, ToBox };
    Kind How;
    int Amount = 0;
    friend bool operator==(const ScrollRequest&, const ScrollRequest&) = default;
};
std::optional<ScrollRequest> ScrollRequestFor(int request);

// A turn of a wheel (WM_MOUSEWHEEL / WM_MOUSEHWHEEL) as the scene takes it: positive towards
// the content's end, `systemLines` lines a notch as the system is set, or a page a notch
// where the shared rule has it (the keys the message says are held) or the system is set
// to pages.
struct WheelTurn {
    ScrollDirection Direction;
    int Delta;
    unsigned Lines;
    bool PageWise;
    friend bool operator==(const WheelTurn&, const WheelTurn&) = default;
};
WheelTurn WheelTurnFor(UINT message, WPARAM wParam, UINT systemLines);

} // namespace mj::win32
