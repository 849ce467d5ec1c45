// What the Windows end-to-end tests ask the window system about the game, from outside
// the game as Windows itself reports it: one `key=value` line each.
//
//   probe main      the main window "Form1": outer rect, client area on the screen, its
//                   scroll bars, state, owner (the task bar entry) and its gauges; while
//                   there is none, the dialog boxes showing, as `probe boxes` lists them
//   probe boxes     every dialog box showing: title, place, whether it is the foreground
//                   window, and its controls
//   probe menus     how many menus (the system menu among them) are open
//   probe show max|min|restore|restore-entry
//                   asks the main window to be maximised, minimised or restored, as its frame's
//                   buttons would, or the program's task bar entry to be restored, as a
//                   click on it would
//   probe start SHOW PROGRAM
//                   starts PROGRAM asking for its window to be shown as SHOW says (a
//                   ShowWindow code, as a shortcut or a starting program passes it), waits
//                   for it and returns its exit status
//   probe state main|entry SHOW|switch
//                   ShowWindow(SHOW) on the main window or its task bar entry, from outside,
//                   or SwitchToThisWindow on it
//   probe close entry|main syscommand|message
//                   asks the task bar entry or the main window to close (its Close or
//                   WM_CLOSE); with a box of the game showing, covers it first and says
//                   whether it came to the front
//   probe box-close where the showing box's close box is on the screen
//   probe text FACE HEIGHT TEXT
//                   TEXT drawn in that font (character height in pixels) as rows of
//                   '#' (ink) and '.' (paper), for comparing with the labels on screen;
//                   the face the name gave, and whether it is an outline font
//   probe menumode  whether the main window's thread is in a menu's modal loop (the
//                   keyboard then goes to the menu, not to the window)
//   probe face R G B
//                   sets the system's 3-D face colour until Wine's server ends, as the
//                   display settings do without saving it: programs started later use it
//   probe dpi       the screen's density in dots per inch
//   probe cover X Y W H MS
//                   a window of one colour of the probe's own over that rectangle of the
//                   screen, active, for MS milliseconds

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w) {
    if (w.empty()) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring TextOf(HWND w) {
    wchar_t buffer[512] = {};
    DWORD_PTR got = 0;
    SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                        2000, &got);
    return buffer;
}

std::string ClassOf(HWND w) {
    wchar_t buffer[256] = {};
    GetClassNameW(w, buffer, 256);
    return Utf8(buffer);
}

void PrintRect(const char* key, const RECT& r) {
    std::printf("%s=%ld,%ld,%ld,%ld\n", key, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

const char* StateOf(HWND w) {
    return IsIconic(w) ? "minimised" : IsZoomed(w) ? "maximised" : "normal";
}

void PrintBar(HWND w, int bar, const char* key, bool shown) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(w, bar, &info);
    std::printf("%s=%d,%d,%d,%u,%d\n", key, shown ? 1 : 0, info.nMin, info.nMax, info.nPage,
                info.nPos);
}

BOOL CALLBACK PrintGauge(HWND child, LPARAM parent) {
    if (ClassOf(child) != "msctls_progress32") {
        return TRUE;
    }
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, reinterpret_cast<HWND>(parent), reinterpret_cast<POINT*>(&r), 2);
    const auto low = SendMessageW(child, 0x0407 /*PBM_GETRANGE*/, TRUE, 0);
    const auto high = SendMessageW(child, 0x0407, FALSE, 0);
    const auto pos = SendMessageW(child, 0x0408 /*PBM_GETPOS*/, 0, 0);
    std::printf("gauge=%ld,%ld,%ld,%ld,%lld,%lld,%lld,%d\n", r.left, r.top, r.right - r.left,
                r.bottom - r.top, static_cast<long long>(low), static_cast<long long>(high),
                static_cast<long long>(pos), IsWindowVisible(child) ? 1 : 0);
    return TRUE;
}

BOOL CALLBACK PrintBox(HWND w, LPARAM);

int Main() {
    HWND w = FindWindowW(L"TForm1", L"Form1");
    if (w == nullptr) {
        std::printf("found=0\n");
        // A game that cannot start says why in a box.
        EnumWindows(PrintBox, 0);
        return 0;
    }
    std::printf("found=1\n");
    RECT outer{};
    GetWindowRect(w, &outer);
    PrintRect("window", outer);
    RECT client{};
    GetClientRect(w, &client);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    std::printf("client=%ld,%ld,%ld,%ld\n", origin.x, origin.y, client.right, client.bottom);
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    std::printf("style=0x%08lx\n", static_cast<unsigned long>(style));
    std::printf("visible=%d\nenabled=%d\nstate=%s\n", IsWindowVisible(w) ? 1 : 0,
                IsWindowEnabled(w) ? 1 : 0, StateOf(w));
    std::printf("foreground=%d\n", GetForegroundWindow() == w ? 1 : 0);
    PrintBar(w, SB_HORZ, "hbar", (style & WS_HSCROLL) != 0);
    PrintBar(w, SB_VERT, "vbar", (style & WS_VSCROLL) != 0);
    std::printf("bar_size=%d,%d\n", GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    std::printf("face=%06lx\n", static_cast<unsigned long>(GetSysColor(COLOR_3DFACE)));
    if (HWND owner = GetWindow(w, GW_OWNER)) {
        std::printf("owner_title=%s\n", Utf8(TextOf(owner)).c_str());
        std::printf("owner_state=%s\nowner_visible=%d\n", StateOf(owner),
                    IsWindowVisible(owner) ? 1 : 0);
        const LONG ex = GetWindowLongW(owner, GWL_EXSTYLE);
        std::printf("owner_toolwindow=%d\n", (ex & WS_EX_TOOLWINDOW) != 0 ? 1 : 0);
        std::printf("owner_owner=%d\n", GetWindow(owner, GW_OWNER) != nullptr ? 1 : 0);
    }
    EnumChildWindows(w, PrintGauge, reinterpret_cast<LPARAM>(w));
    return 0;
}

BOOL CALLBACK PrintControl(HWND child, LPARAM focus) {
    RECT r{};
    GetWindowRect(child, &r);
    std::printf("control=%s|%s|%ld,%ld,%ld,%ld|0x%08lx|%d\n", ClassOf(child).c_str(),
                Utf8(TextOf(child)).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE)),
                reinterpret_cast<HWND>(focus) == child ? 1 : 0);
    return TRUE;
}

BOOL CALLBACK PrintBox(HWND w, LPARAM) {
    if (!IsWindowVisible(w) || ClassOf(w) != "#32770") {
        return TRUE;
    }
    RECT r{};
    GetWindowRect(w, &r);
    std::printf("box=%s\n", Utf8(TextOf(w)).c_str());
    PrintRect("box_rect", r);
    std::printf("box_style=0x%08lx\n", static_cast<unsigned long>(GetWindowLongW(w, GWL_STYLE)));
    std::printf("box_foreground=%d\n", GetForegroundWindow() == w ? 1 : 0);
    // Where the keyboard focus of the box's thread is.
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gui);
    EnumChildWindows(w, PrintControl, reinterpret_cast<LPARAM>(gui.hwndFocus));
    std::printf("end_box=1\n");
    return TRUE;
}

int Boxes() {
    std::printf("screen=%d,%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    EnumWindows(PrintBox, 0);
    return 0;
}

int Text(const wchar_t* face, int height, const wchar_t* text) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HFONT font = CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face);
    SelectObject(dc, font);
    const int length = static_cast<int>(wcslen(text));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, length, &size);
    HBITMAP bits = CreateCompatibleBitmap(screen, size.cx, size.cy);
    SelectObject(dc, bits);
    RECT all{0, 0, size.cx, size.cy};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 0, 0, text, length);
    std::printf("size=%ld,%ld\n", size.cx, size.cy);
    // Which font the name gave, and whether it is drawn from outlines (and may be smoothed)
    // or from a bitmap, as Windows' own MS Sans Serif is.
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    std::printf("face=%s\noutline=%d\n", Utf8(chosen).c_str(),
                (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) != 0 ? 1 : 0);
    for (int y = 0; y < size.cy; ++y) {
        std::string row;
        for (int x = 0; x < size.cx; ++x) {
            row += GetPixel(dc, x, y) == RGB(255, 255, 255) ? '.' : '#';
        }
        std::printf("row=%s\n", row.c_str());
    }
    ReleaseDC(nullptr, screen);
    return 0;
}

int MenuMode() {
    HWND w = FindWindowW(L"TForm1", L"Form1");
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    if (w == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gui)) {
        return 1;
    }
    std::printf("menumode=%d\n", (gui.flags & GUI_INMENUMODE) != 0 ? 1 : 0);
    return 0;
}

int SetFace(int r, int g, int b) {
    const int element = COLOR_3DFACE;
    const COLORREF colour = RGB(r, g, b);
    return SetSysColors(1, &element, &colour) ? 0 : 1;
}

int Dpi() {
    HDC screen = GetDC(nullptr);
    std::printf("dpi=%d,%d\n", GetDeviceCaps(screen, LOGPIXELSX),
                GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return 0;
}

LRESULT CALLBACK CoverProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        DestroyWindow(w);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, message, wParam, lParam);
}

int Cover(int x, int y, int width, int height, int ms) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CoverProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = CreateSolidBrush(RGB(0x30, 0x50, 0xA0));
    wc.lpszClassName = L"MjProbeCover";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"cover", WS_POPUP | WS_VISIBLE, x, y,
                             width, height, nullptr, nullptr, wc.hInstance, nullptr);
    if (w == nullptr) {
        return 1;
    }
    SetForegroundWindow(w);
    SetTimer(w, 1, static_cast<UINT>(ms), nullptr);
    std::printf("covered=1\n");
    std::fflush(stdout);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    return 0;
}

// The program's task bar entry: the window that owns Form1.
HWND Entry() {
    HWND w = FindWindowW(L"TForm1", L"Form1");
    return w != nullptr ? GetWindow(w, GW_OWNER) : nullptr;
}

// `probe state main|entry SHOW|switch`: ShowWindow(SHOW) on Form1 or on its task bar entry
// from outside, as a task switcher or another program may, or SwitchToThisWindow on it.
int ChangeState(const std::wstring& who, const std::wstring& how) {
    HWND form = FindWindowW(L"TForm1", L"Form1");
    HWND target = who == L"entry" ? Entry() : form;
    if (target == nullptr) {
        std::fprintf(stderr, "no window %ls\n", who.c_str());
        return 1;
    }
    if (how == L"switch") {
        SwitchToThisWindow(target, TRUE);
    } else {
        ShowWindow(target, _wtoi(how.c_str()));
    }
    return 0;
}

// A box of the game's that is the foreground window, or null.
HWND ForegroundBox(DWORD game) {
    HWND f = GetForegroundWindow();
    DWORD owner = 0;
    GetWindowThreadProcessId(f, &owner);
    return f != nullptr && owner == game && ClassOf(f) == "#32770" ? f : nullptr;
}

void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        Sleep(20);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

BOOL CALLBACK NoteBox(HWND w, LPARAM p) {
    auto* seen = reinterpret_cast<std::pair<DWORD, bool>*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == seen->first && IsWindowVisible(w) && ClassOf(w) == "#32770") {
        seen->second = true;
    }
    return TRUE;
}

// `probe close entry|main syscommand|message`: asks the task bar entry or Form1 to close, as
// the task bar's or the system menu's Close does (WM_SYSCOMMAND SC_CLOSE) or a WM_CLOSE
// would. When a box of the game shows, a window of the probe's own covers it first; the
// probe then waits for the box to come to the front and says whether it did (box_front=1).
int Close(const std::wstring& who, const std::wstring& how) {
    HWND target = who == L"main" ? FindWindowW(L"TForm1", L"Form1") : Entry();
    if (target == nullptr) {
        std::printf("found=0\n");
        return 1;
    }
    DWORD game = 0;
    GetWindowThreadProcessId(target, &game);
    std::pair<DWORD, bool> seen{game, false};
    EnumWindows(NoteBox, reinterpret_cast<LPARAM>(&seen));
    const bool box = seen.second;
    HWND cover = nullptr;
    if (box) {
        cover = CreateWindowExW(0, L"STATIC", L"probe cover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                0, 1280, 1024, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(cover);
        for (int i = 0; i < 250 && GetForegroundWindow() != cover; ++i) {
            Pump(20);
        }
        std::printf("covered=%d\n", GetForegroundWindow() == cover ? 1 : 0);
    }
    if (how == L"message") {
        PostMessageW(target, WM_CLOSE, 0, 0);
    } else {
        PostMessageW(target, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    if (box) {
        bool front = false;
        for (int i = 0; i < 1000 && !front; ++i) { // up to 20 s
            Pump(20);
            front = ForegroundBox(game) != nullptr;
        }
        std::printf("box_front=%d\n", front ? 1 : 0);
        DestroyWindow(cover);
    }
    return 0;
}

BOOL CALLBACK FindBox(HWND w, LPARAM found) {
    if (IsWindowVisible(w) && ClassOf(w) == "#32770") {
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }
    return TRUE;
}

// `probe box-close`: where the showing box's close box is, as the box itself answers
// WM_NCHITTEST over its caption: close=X,Y at its middle, on the screen.
int BoxClosePoint() {
    HWND box = nullptr;
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) {
        std::printf("found=0\n");
        return 0;
    }
    RECT r{};
    GetWindowRect(box, &r);
    long left = LONG_MAX, right = LONG_MIN, top = LONG_MAX, bottom = LONG_MIN;
    for (long y = r.top; y < r.top + 48 && y < r.bottom; ++y) {
        for (long x = r.right - 1; x >= r.right - 64 && x >= r.left; --x) {
            DWORD_PTR hit = 0;
            SendMessageTimeoutW(box, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                                &hit);
            if (hit == HTCLOSE) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    std::printf("found=1\n");
    if (left <= right) {
        std::printf("close=%ld,%ld\n", (left + right) / 2, (top + bottom) / 2);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring what = argc > 1 ? argv[1] : L"";
    if (what == L"main") {
        return Main();
    }
    if (what == L"boxes") {
        return Boxes();
    }
    if (what == L"menus") {
        int open = 0;
        for (HWND m = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); m != nullptr;
             m = FindWindowExW(nullptr, m, L"#32768", nullptr)) {
            open += IsWindowVisible(m) ? 1 : 0;
        }
        std::printf("menus=%d\n", open);
        return 0;
    }
    if (what == L"show" && argc == 3) {
        HWND w = FindWindowW(L"TForm1", L"Form1");
        if (w != nullptr && std::wstring(argv[2]) == L"restore-entry") {
            HWND owner = GetWindow(w, GW_OWNER);
            return owner != nullptr && PostMessageW(owner, WM_SYSCOMMAND, SC_RESTORE, 0) ? 0 : 1;
        }
        const std::wstring how = argv[2];
        const WPARAM command = how == L"max"   ? SC_MAXIMIZE
                               : how == L"min" ? SC_MINIMIZE
                                               : SC_RESTORE;
        return w != nullptr && PostMessageW(w, WM_SYSCOMMAND, command, 0) ? 0 : 1;
    }
    if (what == L"start" && argc == 4) {
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESHOWWINDOW;
        start.wShowWindow = static_cast<WORD>(_wtoi(argv[2]));
        PROCESS_INFORMATION process{};
        std::wstring command = std::wstring(L"\"") + argv[3] + L"\"";
        if (!CreateProcessW(argv[3], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &start, &process)) {
            std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
            return 125;
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        return static_cast<int>(status);
    }
    if (what == L"state" && argc == 4) {
        return ChangeState(argv[2], argv[3]);
    }
    if (what == L"close" && argc == 4) {
        return Close(argv[2], argv[3]);
    }
    if (what == L"box-close") {
        return BoxClosePoint();
    }
    if (what == L"text" && argc == 5) {
        return Text(argv[2], _wtoi(argv[3]), argv[4]);
    }
    if (what == L"menumode") {
        return MenuMode();
    }
    if (what == L"cover" && argc == 7) {
        return Cover(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]),
                     _wtoi(argv[6]));
    }
    if (what == L"face" && argc == 5) {
        return SetFace(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]));
    }
    if (what == L"dpi") {
        return Dpi();
    }
    std::fprintf(stderr, "usage: probe main | boxes | menus | show max|min|restore|restore-entry | "
                         "start SHOW PROGRAM | text FACE HEIGHT TEXT\n");
    return 2;
}
