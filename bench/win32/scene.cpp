// The floor for the Windows build: the plainest Win32 program that shows the game's first
// frame, and, left alone, its patrol. One window "Form1" of the game's size and place, the
// pictures from the very pixels built into the game (shell/stored_pictures.h), drawn as the
// game draws them (the opaque ones straight from the constant data, the keyed ones blended
// from a DIB section), the three labels in
// the window's font and three progress bars, with both scroll bars over the same content.
// Each paint goes through a memory bitmap, as any Win32 program must paint overlapping
// pictures to show no half-drawn frame. It holds no layout, no rules and no shell: what the
// game costs beyond it is the game's own code.
//
// Built a second time with MJ_BENCH_ENTRY_WINDOW (mj_bench_win32_entry), it also has what
// the game has for its task bar entry: a window of no size, shown, owning Form1. The game's
// start-up is held to that one, since the player sees the entry too; the other tells what
// the entry itself costs.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/win32/probe.h"
#include "shell/stored_pictures.h"

namespace {

struct Picture {
    const mj::stored::Picture* stored = nullptr;
    HDC dc = nullptr; // the keyed ones' words, for AlphaBlend
    int width = 0;
    int height = 0;
};

struct Placed {
    const Picture* picture;
    int x, y, width, height;
    bool keyed;
};

struct Scene {
    Picture background, figure, flame, monster;
    Placed items[4];
    HFONT font = nullptr;
    int step = -5;
};

Scene scene;

BITMAPINFO TopDown(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

Picture Load(const char* name, mj::stored::Form form) {
    Picture p;
    p.stored = mj::stored::Find(name, form);
    if (p.stored == nullptr) {
        std::fputs("a built-in picture is missing\n", stderr);
        std::exit(1);
    }
    p.width = p.stored->width;
    p.height = p.stored->height;
    if (form == mj::stored::Form::Keyed) {
        // Keyed pictures are stored whole.
        const BITMAPINFO info = TopDown(p.width, p.height);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        std::memcpy(bits, p.stored->bits,
                    static_cast<std::size_t>(p.width) * 4 * static_cast<std::size_t>(p.height));
        p.dc = CreateCompatibleDC(nullptr);
        SelectObject(p.dc, bitmap);
    }
    return p;
}

void DrawPicture(HDC dc, const Picture& p, int x, int y, int w, int h, bool keyed) {
    if (keyed) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, x, y, w, h, p.dc, 0, 0, w, h, blend);
        return;
    }
    const mj::stored::Picture& s = *p.stored;
    const unsigned char* strip = s.bits;
    for (int sx = 0; sx < w; sx += s.stripWidth) {
        const int stripWidth = std::min(s.stripWidth, s.width - sx);
        const int part = std::min(stripWidth, w - sx);
        const BITMAPINFO info = TopDown(stripWidth, h);
        StretchDIBits(dc, x + sx, y, part, h, 0, 0, part, h, strip, &info, DIB_RGB_COLORS, SRCCOPY);
        strip += static_cast<std::size_t>(stripWidth) * 4 * static_cast<std::size_t>(s.height);
    }
}

RECT Bounds(const Placed& item) {
    return {item.x, item.y, item.x + item.width, item.y + item.height};
}

void Draw(HDC dc, const RECT& dirty) {
    FillRect(dc, &dirty, GetSysColorBrush(COLOR_3DFACE));
    for (const Placed& item : scene.items) {
        RECT r = Bounds(item);
        RECT both{};
        if (!IntersectRect(&both, &r, &dirty)) {
            continue;
        }
        DrawPicture(dc, *item.picture, item.x, item.y, item.width, item.height, item.keyed);
        if (item.picture == &scene.background) {
            // The labels lie above the background and below the figures.
            HGDIOBJ old = SelectObject(dc, scene.font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            TextOutW(dc, 40, 0, L"Leben", 5);
            TextOutW(dc, 264, 0, L"Munition", 8);
            TextOutW(dc, 96, 664, L"Score", 5);
            SelectObject(dc, old);
        }
    }
}

void Paint(HWND window) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    const RECT& r = ps.rcPaint;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w > 0 && h > 0) {
        HDC frame = CreateCompatibleDC(dc);
        HBITMAP bits = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ old = SelectObject(frame, bits);
        SetViewportOrgEx(frame, -r.left, -r.top, nullptr);
        Draw(frame, r);
        BitBlt(dc, r.left, r.top, w, h, frame, r.left, r.top, SRCCOPY);
        SelectObject(frame, old);
        DeleteObject(bits);
        DeleteDC(frame);
    }
    EndPaint(window, &ps);
}

// The monster's walk: 5 pixels a tick between 40 and 500, as in the game.
void Walk(HWND window) {
    Placed& monster = scene.items[3];
    RECT before = Bounds(monster);
    monster.x += scene.step;
    if (monster.x < 40 || monster.x > 500) {
        scene.step = -scene.step;
    }
    RECT after = Bounds(monster);
    InvalidateRect(window, &before, FALSE);
    InvalidateRect(window, &after, FALSE);
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        Walk(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void Gauge(HWND parent, HINSTANCE instance, int x, int y, int w, int h, int max, int position) {
    HWND gauge = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, x, y, w, h,
                                 parent, nullptr, instance, nullptr);
    SendMessageW(gauge, PBM_SETRANGE32, 0, max);
    SendMessageW(gauge, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// Both bars over content reaching to 1001 x 697, each page the client area it leaves.
void ScrollBarsOver(HWND window) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 1000;
    SetScrollInfo(window, SB_HORZ, &info, TRUE);
    info.nMax = 696;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    RECT client{};
    GetClientRect(window, &client);
    info.fMask = SIF_PAGE;
    info.nPage = static_cast<UINT>(client.right);
    SetScrollInfo(window, SB_HORZ, &info, TRUE);
    info.nPage = static_cast<UINT>(client.bottom);
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*showCommand*/) {
    mjbench::win32::Start();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wc.lpszClassName = L"BenchScene";
    RegisterClassExW(&wc);

    scene.background = Load("background.bmp", mj::stored::Form::AsStored);
    scene.figure = Load("figure.bmp", mj::stored::Form::Keyed);
    scene.flame = Load("flame.bmp", mj::stored::Form::AsStored);
    scene.monster = Load("monster.bmp", mj::stored::Form::Keyed);
    scene.items[0] = {&scene.background,       40,   48, scene.background.width,
                      scene.background.height, false};
    scene.items[1] = {&scene.figure, 10, 320, scene.figure.width, scene.figure.height, true};
    scene.items[2] = {&scene.flame, 67, 344, 13, 9, false};
    scene.items[3] = {&scene.monster, 440, 120, scene.monster.width, scene.monster.height, true};
    scene.font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");

    HWND owner = nullptr;
#ifdef MJ_BENCH_ENTRY_WINDOW
    WNDCLASSEXW entry{};
    entry.cbSize = sizeof entry;
    entry.lpfnWndProc = DefWindowProcW;
    entry.hInstance = instance;
    entry.hIcon = wc.hIcon;
    entry.lpszClassName = L"BenchEntry";
    RegisterClassExW(&entry);
    owner = CreateWindowExW(0, entry.lpszClassName, L"Mj_bench_win32_entry",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                            0, nullptr, nullptr, instance, nullptr);
#endif
    HWND window =
        CreateWindowExW(0, wc.lpszClassName, L"Form1", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 185,
                        113, 731, 641, owner, nullptr, instance, nullptr);
    Gauge(window, instance, 40, 16, 41, 17, 4, 4);
    Gauge(window, instance, 264, 16, 150, 17, 10, 10);
    Gauge(window, instance, 96, 680, 905, 17, 100, 0);
    ScrollBarsOver(window);
    // The patrol's timer runs from the start, as the game's does.
    SetTimer(window, 1, 200, nullptr);
    if (owner != nullptr) {
        SetWindowPos(owner, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);

    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
