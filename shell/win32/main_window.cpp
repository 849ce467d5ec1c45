#include "shell/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "shell/box_texts.h"
#include "shell/density.h"
#include "shell/win32/keys.h"
#include "shell/win32/messages.h"
#include "shell/win32/text.h"

namespace mj::win32 {
namespace {

// Nothing bounds an element: its far edges may lie beyond what a LONG holds.
LONG Edge(long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, LONG_MIN, LONG_MAX));
}

RECT ToRect(const TRect& r) {
    return {r.Left, r.Top, Edge(static_cast<long long>(r.Left) + r.Width),
            Edge(static_cast<long long>(r.Top) + r.Height)};
}

bool Meets(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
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
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wc.lpszClassName = ClassName;
    RegisterClassExW(&wc);
}

MainWindow::MainWindow(HINSTANCE instance, const Layout& layout, std::wstring title, HWND owner)
    : instance_(instance), title_(std::move(title)) {
    const TRect& outer = layout.Form.Bounds;
    // Every child is drawn by itself over the scene: the scene's painting leaves them out,
    // so the gauges stay above the pictures and nothing flickers under them.
    window_ = CreateWindowExW(0, ClassName, Widen(layout.Form.Caption).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, outer.Left, outer.Top,
                              outer.Width, outer.Height, owner, nullptr, instance, this);
    if (window_ == nullptr) {
        throw ELayoutError("cannot create the main window: " +
                           Narrow(SystemReason(GetLastError())));
    }
    timers_ = std::make_unique<Win32TimerPort>(window_);
    timers_->Deliver = [this](TTimer& timer) { RunHandler([&timer] { timer.Tick(); }); };
    form_ = std::make_unique<TForm1>(layout, *this, *timers_);
    scroll_ = std::make_unique<ScrollBars>(window_, *form_);

    LoadPictures();
    MakeFont(layout.Form);
    SizeLabels();
    CreateGauges();
    form_->SetObserver(this);
    scroll_->Update();
}

MainWindow::~MainWindow() {
    // The scene's timers give their system timers back to the port, so it goes first.
    form_.reset();
    timers_.reset();
    if (IsWindow(window_)) {
        DestroyWindow(window_);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

void MainWindow::LoadPictures() {
    for (TImage* image : {&form_->Image1, &form_->Image2, &form_->Image3, &form_->Image4}) {
        auto picture = std::make_unique<Picture>(instance_, image->Picture());
        if (image->AutoSize()) {
            image->SetWidth(picture->Width());
            image->SetHeight(picture->Height());
        }
        pictures_.emplace(image, std::move(picture));
    }
}

// The layout is stored for the design density; on a denser screen the font grows with
// the density first, and then the scene with the font's actual text height.
void MainWindow::MakeFont(const FormSpec& form) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const int height = dpi == form.PixelsPerInch
                           ? form.FontHeight
                           : static_cast<int>(std::lround(static_cast<double>(form.FontHeight) *
                                                          dpi / form.PixelsPerInch));
    font_ = CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, Widen(form.FontName).c_str());
    if (dpi == form.PixelsPerInch) {
        return;
    }
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE zero{};
    GetTextExtentPoint32W(dc, L"0", 1, &zero);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    if (zero.cy == form.TextHeight) {
        return;
    }
    for (TElement* e : form_->Controls()) {
        e->SetBounds(ScaleBounds(e->BoundsRect(), zero.cy, form.TextHeight));
    }
}

void MainWindow::SizeLabels() {
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font_);
    for (TLabel* label : {&form_->Label1, &form_->Label2, &form_->Label3}) {
        if (label->AutoSize()) {
            const std::wstring caption = Widen(label->Caption());
            SIZE size{};
            GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
            label->SetWidth(size.cx);
            label->SetHeight(size.cy);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
}

void MainWindow::CreateGauges() {
    for (TProgressBar* bar : {&form_->ProgressBar1, &form_->ProgressBar2, &form_->ProgressBar3}) {
        const TRect& r = bar->BoundsRect();
        HWND gauge = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, r.Left,
                                     r.Top, r.Width, r.Height, window_, nullptr, instance_,
                                     nullptr);
        SendMessageW(gauge, PBM_SETRANGE32, static_cast<WPARAM>(bar->Min()),
                     static_cast<LPARAM>(bar->Max()));
        SendMessageW(gauge, PBM_SETPOS, static_cast<WPARAM>(bar->Position()), 0);
        gauges_.emplace(bar, gauge);
    }
}

template <typename F>
void MainWindow::RunHandler(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // The handler has ended; the player learns why, then the game goes on.
        ShowErrorBox(title_, Widen(ErrorBoxText(e.what())));
        if (IsWindowVisible(window_)) {
            SetActiveWindow(window_);
        }
    }
}

void MainWindow::ShowLostMessage(const std::string& text) {
    ShowLostBox(instance_, window_, title_, Widen(text));
}

// The handler that closes the window still runs to its end; the loop stops after it.
void MainWindow::CloseMainWindow() { DestroyWindow(window_); }

void MainWindow::ElementChanged(const TElement& element, const TRect& before, const TRect& after) {
    if (const auto it = gauges_.find(&element); it != gauges_.end()) {
        if (!(before == after)) {
            SetWindowPos(it->second, nullptr, after.Left, after.Top, after.Width, after.Height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        SendMessageW(it->second, PBM_SETPOS,
                     static_cast<WPARAM>(static_cast<const TProgressBar&>(element).Position()), 0);
    } else if (!scroll_->Moving()) {
        const RECT left = ToRect(before);
        const RECT now = ToRect(after);
        InvalidateRect(window_, &left, FALSE);
        InvalidateRect(window_, &now, FALSE);
    }
    if (!scroll_->Moving() && !(before == after)) {
        scroll_->Update();
    }
}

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
        PaintScene(frame, r);
        BitBlt(dc, r.left, r.top, w, h, frame, r.left, r.top, SRCCOPY);
        SelectObject(frame, oldBits);
        DeleteObject(bits);
        DeleteDC(frame);
    }
    EndPaint(window_, &ps);
}

// Bottom to top in the layout's order; the gauges are child windows above it all.
void MainWindow::PaintScene(HDC dc, const RECT& dirty) const {
    HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
    FillRect(dc, &dirty, face);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (const TElement* e : form_->Controls()) {
        RECT bounds = ToRect(e->BoundsRect());
        if (!Meets(bounds, dirty)) {
            continue;
        }
        if (const auto it = pictures_.find(e); it != pictures_.end()) {
            const auto* image = static_cast<const TImage*>(e);
            it->second->Draw(dc, e->Left(), e->Top(), e->Width(), e->Height(),
                             image->Transparent());
        } else if (const auto* label = dynamic_cast<const TLabel*>(e)) {
            FillRect(dc, &bounds, face);
            const std::wstring caption = Widen(label->Caption());
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &bounds,
                      DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK MainWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->form_ == nullptr) {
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
        if (const auto key = KeyDownFor(message, wParam, lParam)) {
            RunHandler([&] { form_->KeyDown(key->Key, key->Shift); });
        }
        // Then what the system does with the key: Alt+F4 closes, Alt+Space opens the
        // system menu, F10 enters the menu.
        break;
    case WM_TIMER:
        timers_->OnTimerMessage(wParam);
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers every pixel, the window colour included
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
        scroll_->Update();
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
        // Under the lost message or an error box nothing closes: the box comes forward.
        if (!IsWindowEnabled(window_)) {
            BringBoxToFront();
            return 0;
        }
        break;
    case WM_HSCROLL:
        scroll_->OnScroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        scroll_->OnScroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        const WORD keys = GET_KEYSTATE_WPARAM(wParam);
        scroll_->OnWheel(message == WM_MOUSEWHEEL ? SB_VERT : SB_HORZ,
                         GET_WHEEL_DELTA_WPARAM(wParam), (keys & (MK_CONTROL | MK_SHIFT)) != 0);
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
