// What the Windows end-to-end tests ask the window system about the game, from outside
// the game as Windows itself reports it: one `key=value` line each.
//
//   probe main      the main window "Form1": outer rect, client area on the screen, its
//                   scroll bars, state, owner (the task bar entry) and its gauges; while
//                   there is none, the dialog boxes showing, as `probe boxes` lists them
//   probe boxes     every dialog box showing: title, place, and its controls
//   probe menus     how many menus (the system menu among them) are open
//   probe show max|min|restore|restore-entry
//                   asks the main window to be maximised, minimised or restored, as its frame's
//                   buttons would, or the program's task bar entry to be restored, as a
//                   click on it would
//   probe start SHOW PROGRAM
//                   starts PROGRAM asking for its window to be shown as SHOW says (a
//                   ShowWindow code, as a shortcut or a starting program passes it), waits
//                   for it and returns its exit status
//   probe text FACE HEIGHT TEXT
//                   TEXT drawn in that font (character height in pixels) as rows of
//                   '#' (ink) and '.' (paper), for comparing with the labels on screen;
//                   the face the name gave, and whether it is an outline font

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w) {
    if (w.empty()) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr,
                                      0, nullptr, nullptr);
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
        const WPARAM command = how == L"max" ? SC_MAXIMIZE : how == L"min" ? SC_MINIMIZE : SC_RESTORE;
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
    if (what == L"text" && argc == 5) {
        return Text(argv[2], _wtoi(argv[3]), argv[4]);
    }
    std::fprintf(stderr, "usage: probe main | boxes | menus | show max|min|restore|restore-entry | start SHOW PROGRAM | text FACE HEIGHT TEXT\n");
    return 2;
}
