/*
 * Translates raw scroll bar codes and wheel messages into the scene's own scrolling terms, keeping
 * no state and leaving the scrolling itself to the caller.
 */
#include "shell/win32/scrolling.h"

#include <climits>

namespace mj::win32 {

std::optional<ScrollRequest> ScrollRequestFor(int request) {
    using Kind = ScrollRequest::Kind;
    switch (request) {
    case SB_LINEUP:
        return ScrollRequest{Kind::Lines, -1};
    case SB_LINEDOWN:
        return ScrollRequest{Kind::Lines, 1};
    case SB_PAGEUP:
        return ScrollRequest{Kind::Pages, -1};
    case SB_PAGEDOWN:
        return ScrollRequest{Kind::Pages, 1};
    case SB_TOP:
        return ScrollRequest{Kind::To, 0};
    case SB_BOTTOM:
        return ScrollRequest{Kind::To, INT_MAX}; // clamped to the end
    case SB_THUMBPOSITION:
        return ScrollRequest{Kind::ToBox};
    default:
        // SB_THUMBTRACK and SB_ENDSCROLL land here, so neither a drag in progress nor the end of a
        // request moves anything.
        return std::nullopt;
    }
}

WheelTurn WheelTurnFor(UINT message, WPARAM wParam, UINT systemLines) {
    // Up and left are towards the start: the vertical wheel's positive turn, the horizontal
    // wheel's negative tilt.
    const bool sideways = message == WM_MOUSEHWHEEL;
    // Signed, 120 to a notch: a vertical notch towards the user arrives as -120 and leaves as
    // Delta 120.
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    const WORD keys = GET_KEYSTATE_WPARAM(wParam);
    TShiftState held;
    held.Shift = (keys & MK_SHIFT) != 0;
    held.Ctrl = (keys & MK_CONTROL) != 0;
    // With WHEEL_PAGESCROLL (UINT_MAX) Lines still carries that value, so PageWise must be checked
    // before Lines is used as a count.
    const bool pageWise = WheelPageWise(held) || systemLines == WHEEL_PAGESCROLL;
    return {sideways ? ScrollDirection::Horizontal : ScrollDirection::Vertical,
            sideways ? delta : -delta, systemLines, pageWise};
}

} // namespace mj::win32
