#include "shell/win32/main_window.h"

#include <commctrl.h>

#include <tuple>

#include "shell/rects.h"
#include "shell/win32/boxes.h"
#include "shell/win32/keys.h"
#include "shell/win32/scrolling.h"
#include "shell/win32/text.h"

namespace mj::win32 {
namespace {

// A LONG is an int on Windows: the far edges as far as an int reaches.
RECT ToRect(const TRect& r) {
    return {r.Left, r.Top, ClampedEdge(RightOf(r)), ClampedEdge(BottomOf(r))};
}

} // namespace

void MainWindow::Register(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wc.lpszClassName = ClassName;
    RegisterClassExW(&wc);
}

MainWindow::MainWindow(HINSTANCE instance, const Layout& layout, const std::string& title,
                       HWND owner)
    : instance_(instance),
      fontName_(Widen(layout.Form.FontName)) {
    const TRect& outer = layout.Form.Bounds;
    // Every child is drawn by itself over the scene: the scene's painting leaves them out,
    // so the gauges stay above the pictures and nothing flickers under them.
    window_ = CreateWindowExW(0, ClassName, Widen(layout.Form.Caption).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, outer.Left, outer.Top,
                              outer.Width, outer.Height, owner, nullptr, instance, this);
    if (window_ == nullptr) {
        throw ELayoutError("cannot create the main window: " + SystemReason(GetLastError()));
    }
    try {
        WindowSystem& system = *this;
        scene_ = std::make_unique<SceneWindow>(layout, system, title);
    } catch (...) {
        // While this object still answers the window's last messages.
        DestroyWindow(window_);
        throw;
    }
    scene_->UpdateScrollBars();
}

MainWindow::~MainWindow() {
    // The scene's timers give their system timers back as it goes, to the window.
    scene_.reset();
    if (IsWindow(window_)) {
        DestroyWindow(window_);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

int MainWindow::ScreenDotsPerInch() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

void MainWindow::SetSceneFontHeight(int pixels) {
    font_ = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, fontName_.c_str());
}

Extent MainWindow::MeasureText(const std::string& text) {
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font_);
    const std::wstring wide = Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    return {size.cx, size.cy};
}

Extent MainWindow::LoadPicture(const TImage& image) {
    auto picture = std::make_unique<Picture>(instance_, image.Picture());
    const Extent size{picture->Width(), picture->Height()};
    pictures_.emplace(&image, std::move(picture));
    return size;
}

void MainWindow::MakeGauge(const TProgressBar& bar) {
    const TRect& r = bar.BoundsRect();
    HWND gauge = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, r.Left, r.Top,
                                 r.Width, r.Height, window_, nullptr, instance_, nullptr);
    SendMessageW(gauge, PBM_SETRANGE32, static_cast<WPARAM>(bar.Min()),
                 static_cast<LPARAM>(bar.Max()));
    SendMessageW(gauge, PBM_SETPOS, static_cast<WPARAM>(bar.Position()), 0);
    gauges_.emplace(&bar, gauge);
}

void MainWindow::MoveGauge(const TProgressBar& bar, const TRect& bounds) {
    SetWindowPos(gauges_.at(&bar), nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SetGaugePosition(const TProgressBar& bar, int position) {
    SendMessageW(gauges_.at(&bar), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void MainWindow::Repaint(const TRect& area) {
    const RECT r = ToRect(area);
    InvalidateRect(window_, &r, FALSE);
}

void MainWindow::RepaintAll() { InvalidateRect(window_, nullptr, FALSE); }

BoxShown MainWindow::ShowBox(const Box& box) {
    const BoxShown shown = win32::ShowBox(instance_, window_, box, &box_);
    // The activation goes back where the player was: to the box still showing under it, or
    // to the main window.
    if (IsWindowVisible(window_)) {
        SetActiveWindow(box_ != nullptr ? box_ : window_);
    }
    return shown;
}

void MainWindow::BringBoxForward() {
    if (box_ != nullptr) {
        win32::BringBoxForward(box_);
    }
}

void MainWindow::ComeForward() {
    if (scene_->BoxesShowing() > 0) {
        BringBoxForward();
    } else {
        SetForegroundWindow(window_);
    }
}

bool MainWindow::StartTimer(int id, int milliseconds) {
    const UINT_PTR started =
        SetTimer(window_, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
    return started != 0;
}

// Also takes a tick already queued for it out of the message queue.
void MainWindow::StopTimer(int id) { KillTimer(window_, static_cast<UINT_PTR>(id)); }

// The handler that closes the window still runs to its end; the loop stops after it.
void MainWindow::Close() { DestroyWindow(window_); }

// Through an off-screen bitmap: the screen sees each frame only when it is complete.
void MainWindow::Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window_, &ps);
    const RECT& r = ps.rcPaint;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w > 0 && h > 0) {
        HDC frame = CreateCompatibleDC(dc);
        HBITMAP bits = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ oldBits = SelectObject(frame, bits);
        SetViewportOrgEx(frame, -r.left, -r.top, nullptr);
        HGDIOBJ oldFont = SelectObject(frame, font_);
        SetBkMode(frame, TRANSPARENT);
        SetTextColor(frame, GetSysColor(COLOR_WINDOWTEXT));
        canvas_ = frame;
        scene_->Paint({r.left, r.top, w, h});
        canvas_ = nullptr;
        SelectObject(frame, oldFont);
        BitBlt(dc, r.left, r.top, w, h, frame, r.left, r.top, SRCCOPY);
        SelectObject(frame, oldBits);
        DeleteObject(bits);
        DeleteDC(frame);
    }
    EndPaint(window_, &ps);
}

void MainWindow::FillWithFace(const TRect& area) {
    const RECT r = ToRect(area);
    FillRect(canvas_, &r, GetSysColorBrush(COLOR_3DFACE));
}

void MainWindow::DrawPicture(const TImage& image, int left, int top, int width, int height,
                             const TRect&) {
    // The off-screen bitmap is the dirty area's size: it clips by itself.
    pictures_.at(&image)->Draw(canvas_, left, top, width, height, image.Transparent());
}

void MainWindow::WriteCaption(const TRect& bounds, const std::string& caption) {
    RECT r = ToRect(bounds);
    const std::wstring text = Widen(caption);
    DrawTextW(canvas_, text.c_str(), static_cast<int>(text.size()), &r,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

Extent MainWindow::ScrollBarThickness() {
    return {GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
}

Extent MainWindow::ClientSizeWithoutBars() {
    RECT client{};
    GetClientRect(window_, &client);
    const LONG style = GetWindowLongW(window_, GWL_STYLE);
    const Extent bar = ScrollBarThickness();
    return {client.right + ((style & WS_VSCROLL) != 0 ? bar.Width : 0),
            client.bottom + ((style & WS_HSCROLL) != 0 ? bar.Height : 0)};
}

void MainWindow::PlaceScrollBars(const ScrollState& bars, int x, int y) {
    // Showing or hiding a bar resizes the client area from inside SetScrollInfo.
    for (auto [bar, axis, position] :
         {std::tuple{SB_HORZ, &bars.Horizontal, x}, std::tuple{SB_VERT, &bars.Vertical, y}}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        if (axis->Visible) {
            // A bar shows while its page is smaller than its range: exactly when Range > Extent.
            info.nMax = axis->Range - 1;
            info.nPage = static_cast<UINT>(axis->Extent);
            info.nPos = position;
        }
        SetScrollInfo(window_, bar, &info, TRUE);
    }
}

void MainWindow::ShowScrollPosition(int x, int y) {
    SetScrollPos(window_, SB_HORZ, x, TRUE);
    SetScrollPos(window_, SB_VERT, y, TRUE);
}

// WM_HSCROLL / WM_VSCROLL.
void MainWindow::OnScroll(ScrollDirection direction, int request) {
    const auto step = ScrollRequestFor(request);
    if (!step) {
        return;
    }
    switch (step->How) {
    case ScrollRequest::Kind::Lines:
        scene_->ScrollByLines(direction, step->Amount);
        break;
    case ScrollRequest::Kind::Pages:
        scene_->ScrollByPages(direction, step->Amount);
        break;
    case ScrollRequest::Kind::To:
        scene_->ScrollAlong(direction, step->Amount);
        break;
    case ScrollRequest::Kind::ToBox: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(window_, direction == ScrollDirection::Horizontal ? SB_HORZ : SB_VERT, &info);
        scene_->ScrollAlong(direction, info.nTrackPos);
        break;
    }
    }
}

LRESULT CALLBACK MainWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->scene_ == nullptr) {
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A key typed before a box came up may still reach the window under it.
        if (const auto press = KeyPressFor(message, wParam, lParam)) {
            switch (scene_->KeyDown(press->Key, press->Held)) {
            case KeyOutcome::DismissesBox:
                DismissBox(box_);
                return 0;
            case KeyOutcome::KeptByBox:
                return 0;
            case KeyOutcome::ToTheRules:
            case KeyOutcome::LeftToSystem:
                break;
            }
        }
        // Then what the system does with the key: Alt+F4 closes, Alt+Space opens the
        // system menu, F10 enters the menu.
        break;
    case WM_TIMER:
        scene_->Tick(static_cast<int>(wParam));
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel, the window colour included
    case WM_SIZE:
        // Not by the frame's button (that is SC_MINIMIZE below) but by another program's
        // ShowWindow, say: the window goes with its entry all the same, never left as a bare
        // caption of its own.
        if (followsOwner_ && wParam == SIZE_MINIMIZED) {
            if (HWND owner = GetWindow(window_, GW_OWNER)) {
                ShowWindow(window_, SW_HIDE);
                if (!IsIconic(owner)) {
                    ShowWindow(owner, SW_MINIMIZE);
                }
                return 0;
            }
        }
        scene_->UpdateScrollBars();
        break;
    case WM_WINDOWPOSCHANGED:
        // Shown again while its entry is minimised: the entry comes back with it.
        if (followsOwner_ && IsWindowVisible(window_) && !IsIconic(window_)) {
            if (HWND owner = GetWindow(window_, GW_OWNER); owner != nullptr && IsIconic(owner)) {
                ShowWindow(owner, SW_SHOWNOACTIVATE);
            }
        }
        break;
    case WM_CLOSE:
        // The frame's close box, the system menu's Close, Alt+F4 and the task bar entry's
        // Close all come here.
        scene_->CloseRequested();
        return 0;
    case WM_HSCROLL:
        OnScroll(ScrollDirection::Horizontal, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        OnScroll(ScrollDirection::Vertical, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        UINT lines = DefaultWheelLines; // where the system cannot say how it is set
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const WheelTurn turn = WheelTurnFor(message, wParam, lines);
        scene_->TurnWheel(turn.Direction, turn.Delta, turn.Lines, turn.PageWise);
        return 0;
    }
    case WM_SYSCOMMAND:
        // The program's task bar entry is the application's window: minimising the main
        // window minimises that entry, and restoring the entry shows the window again.
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            if (HWND owner = GetWindow(window_, GW_OWNER)) {
                ShowWindow(window_, SW_HIDE);
                ShowWindow(owner, SW_MINIMIZE);
                return 0;
            }
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace mj::win32
