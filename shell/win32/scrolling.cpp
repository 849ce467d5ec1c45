#include "shell/win32/scrolling.h"

#include <algorithm>

namespace mj::win32 {
namespace {

void SetBar(HWND window, int bar, const ScrollAxis& axis, int position) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (axis.Visible) {
        // A bar shows while its page is smaller than its range: exactly when Range > Extent.
        info.nMax = axis.Range - 1;
        info.nPage = static_cast<UINT>(axis.Extent);
        info.nPos = position;
    }
    SetScrollInfo(window, bar, &info, TRUE);
}

} // namespace

void ScrollBars::Update() {
    if (updating_) {
        // Showing or hiding a bar resizes the client area from inside SetScrollInfo; the
        // layout already allowed for it.
        return;
    }
    int rangeX = 0;
    int rangeY = 0;
    ContentRanges(form_.Controls(), x_, y_, rangeX, rangeY);

    // The client area as it would be without bars.
    RECT client{};
    GetClientRect(window_, &client);
    const LONG style = GetWindowLongW(window_, GWL_STYLE);
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    const SIZE size{client.right + ((style & WS_VSCROLL) != 0 ? barWidth : 0),
                    client.bottom + ((style & WS_HSCROLL) != 0 ? barHeight : 0)};
    // Most moves leave the ranges as they were: then the bars have nothing to do.
    if (fitted_ && rangeX == state_.Horizontal.Range && rangeY == state_.Vertical.Range &&
        size.cx == fittedTo_.cx && size.cy == fittedTo_.cy) {
        return;
    }
    state_ = LayOutScrollBars(rangeX, rangeY, size.cx, size.cy, barWidth, barHeight);
    fitted_ = true;
    fittedTo_ = size;

    updating_ = true;
    SetBar(window_, SB_HORZ, state_.Horizontal, std::min(x_, state_.Horizontal.Maximum()));
    SetBar(window_, SB_VERT, state_.Vertical, std::min(y_, state_.Vertical.Maximum()));
    updating_ = false;

    if (x_ > state_.Horizontal.Maximum() || y_ > state_.Vertical.Maximum()) {
        ScrollTo(x_, y_);
    }
}

void ScrollBars::OnScroll(int bar, int request) {
    const bool horizontal = bar == SB_HORZ;
    const ScrollAxis& axis = horizontal ? state_.Horizontal : state_.Vertical;
    const int now = horizontal ? x_ : y_;
    int next = now;
    switch (request) {
    case SB_LINEUP: next = now - LineStep; break;
    case SB_LINEDOWN: next = now + LineStep; break;
    case SB_PAGEUP: next = now - axis.Extent; break;
    case SB_PAGEDOWN: next = now + axis.Extent; break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = axis.Maximum(); break;
    case SB_THUMBPOSITION: {
        // The box was let go; while it is dragged (SB_THUMBTRACK) the content stays put.
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(window_, bar, &info);
        next = info.nTrackPos;
        break;
    }
    default: return;
    }
    if (horizontal) {
        ScrollTo(next, y_);
    } else {
        ScrollTo(x_, next);
    }
}

void ScrollBars::OnWheel(int bar, int delta, bool pageWise) {
    const bool horizontal = bar == SB_HORZ;
    const ScrollAxis& axis = horizontal ? state_.Horizontal : state_.Vertical;
    if (!axis.Visible) {
        return;
    }
    // Up and left are towards the start: the vertical wheel's positive turn, the
    // horizontal wheel's negative tilt.
    const double notches = (horizontal ? delta : -delta) / static_cast<double>(WHEEL_DELTA);
    const int page = std::max(1, axis.Extent);
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    double& rest = horizontal ? wheelRestX_ : wheelRestY_;
    int by = 0;
    if (pageWise || lines == WHEEL_PAGESCROLL) {
        by = std::clamp(static_cast<int>(notches * page), -page, page);
        rest = 0;
    } else {
        if (rest != 0 && (rest < 0) != (notches < 0)) {
            rest = 0;  // turned the other way
        }
        rest += notches * static_cast<double>(lines) * LineStep;
        by = std::clamp(static_cast<int>(rest), -page, page);
        rest -= static_cast<int>(rest);
    }
    if (by == 0) {
        return;
    }
    if (horizontal) {
        ScrollTo(x_ + by, y_);
    } else {
        ScrollTo(x_, y_ + by);
    }
}

void ScrollBars::ScrollTo(int x, int y) {
    x = std::clamp(x, 0, state_.Horizontal.Maximum());
    y = std::clamp(y, 0, state_.Vertical.Maximum());
    const int dx = x - x_;
    const int dy = y - y_;
    if (dx == 0 && dy == 0) {
        return;
    }
    moving_ = true;
    form_.ScrollBy(dx, dy);
    moving_ = false;
    x_ = x;
    y_ = y;
    SetScrollPos(window_, SB_HORZ, x_, TRUE);
    SetScrollPos(window_, SB_VERT, y_, TRUE);
    InvalidateRect(window_, nullptr, FALSE);
    Update();
}

} // namespace mj::win32
