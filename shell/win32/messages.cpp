#include "shell/win32/messages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/win32/text.h"

namespace mj::win32 {
namespace {

// The system's message box dismisses on Enter whatever modifiers are held, so the lost
// message is a dialog of the game's own, built from a template in memory.
constexpr int TextId = 0x0FFF;

// Modal to every window of the program, as the system's task-modal boxes are.
class ThreadWindowsDisabled {
public:
    ThreadWindowsDisabled() {
        EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(this));
        for (HWND w : disabled_) {
            EnableWindow(w, FALSE);
        }
    }
    ~ThreadWindowsDisabled() { Restore(); }
    // Before the box goes, so that the system hands the activation back to the main window.
    void Restore() {
        for (HWND w : disabled_) {
            EnableWindow(w, TRUE);
        }
        disabled_.clear();
    }
    ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
    ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK Collect(HWND w, LPARAM self) {
        if (IsWindowEnabled(w)) {
            reinterpret_cast<ThreadWindowsDisabled*>(self)->disabled_.push_back(w);
        }
        return TRUE;
    }
    std::vector<HWND> disabled_;
};

struct LostBox {
    const std::wstring* text;
    ThreadWindowsDisabled* modal;
    HFONT font = nullptr;
};

bool ModifierHeld() {
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

// The dialog manager turns Enter into the default button and Esc into cancel whatever
// modifiers are held; the box takes those two keys only with no Shift, Ctrl or Alt. A click,
// the space bar on the button and the close box always dismiss it.
bool ModifiedEnterOrEscape() {
    const bool key = GetKeyState(VK_RETURN) < 0 || GetKeyState(VK_ESCAPE) < 0;
    return key && ModifierHeld();
}

void LayOut(HWND box, LostBox& state) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    state.font = CreateFontIndirectW(&metrics.lfMessageFont);

    // The button is a group of its own, so the arrow keys never move the focus off it.
    HWND ok = CreateWindowExW(
        0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 0,
        0, 0, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), nullptr, nullptr);
    HWND label = CreateWindowExW(
        0, L"STATIC", state.text->c_str(), WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX,
        0, 0, 0, 0, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(TextId)), nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);

    // Word-wrapped in at most half the screen's width; the sizes follow the message font
    // as the system's own boxes do (dialog units of that font).
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, state.font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE avg{};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &avg);
    const int unitX = (avg.cx / 26 + 1) / 2;
    const int unitY = tm.tmHeight;
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    const int margin = MulDiv(8, unitX, 4);
    RECT text{0, 0, std::max(1, screenW / 2 - 2 * margin), 0};
    DrawTextW(dc, state.text->c_str(), -1, &text,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(box, dc);

    const int buttonW = MulDiv(50, unitX, 4);
    const int buttonH = MulDiv(14, unitY, 8);
    const int gap = MulDiv(7, unitY, 8);
    const int clientW = std::max<int>(text.right, buttonW) + 2 * margin;
    const int clientH = gap + text.bottom + gap + buttonH + gap;
    SetWindowPos(label, nullptr, margin, gap, text.right, text.bottom, SWP_NOZORDER);
    SetWindowPos(ok, nullptr, (clientW - buttonW) / 2, gap + text.bottom + gap, buttonW, buttonH,
                 SWP_NOZORDER);

    RECT outer{0, 0, clientW, clientH};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE)));
    const int w = outer.right - outer.left;
    const int h = outer.bottom - outer.top;
    SetWindowPos(box, HWND_TOP, (screenW - w) / 2, (screenH - h) / 2, w, h, 0);
    SendMessageW(box, DM_SETDEFID, IDOK, 0);
    // Once the box is shown and active: the focus set now could be lost to its activation.
    PostMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ok), TRUE);
}

INT_PTR CALLBACK LostBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<LostBox*>(lParam);
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        LayOut(box, *state);
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        // IDCANCEL comes from Esc and from the close box.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            if (ModifiedEnterOrEscape()) {
                return TRUE;
            }
            reinterpret_cast<LostBox*>(GetWindowLongPtrW(box, DWLP_USER))->modal->Restore();
            EndDialog(box, IDOK);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// A dialog template with no controls of its own: they are made, sized and placed in
// WM_INITDIALOG.
std::vector<WORD> BoxTemplate(const std::wstring& title) {
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* head = reinterpret_cast<DLGTEMPLATE*>(t.data());
    head->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    head->cdit = 0;
    t.push_back(0); // no menu
    t.push_back(0); // the standard dialog class
    t.insert(t.end(), title.begin(), title.end());
    t.push_back(0);
    return t;
}

// The lost box and the system's message box are both of the dialog class.
BOOL CALLBACK FindShowingBox(HWND w, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(w, name, 16);
    if (IsWindowVisible(w) && IsWindowEnabled(w) && std::wstring(name) == L"#32770") {
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }
    return TRUE;
}

} // namespace

void ShowLostBox(HINSTANCE instance, HWND owner, const std::wstring& title,
                 const std::wstring& text) {
    const std::vector<WORD> tmpl = BoxTemplate(title);
    ThreadWindowsDisabled modal;
    LostBox state{&text, &modal};
    {
        DialogBoxIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(tmpl.data()), owner,
                                LostBoxProc, reinterpret_cast<LPARAM>(&state));
    }
    if (state.font != nullptr) {
        DeleteObject(state.font);
    }
}

bool BringBoxToFront() {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShowingBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) {
        return false;
    }
    SetForegroundWindow(box);
    FlashWindow(box, TRUE);
    return true;
}

void ShowErrorBox(const std::wstring& title, const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

namespace {

void ToStandardError(const std::wstring& line) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) {
        return; // started as a program of the desktop usually is: nobody reads it
    }
    const std::string bytes = Narrow(line) + "\n";
    DWORD written = 0;
    WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

void ShowStartError(const std::wstring& title, const std::wstring& text) {
    ToStandardError(title + L": " + text);
    if (MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL) ==
        0) {
        ToStandardError(title + L": the error box cannot show: " + SystemReason(GetLastError()));
    }
}

std::wstring SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
    if (text != nullptr) {
        LocalFree(text);
    }
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L' ' || reason.back() == L'.')) {
        reason.pop_back();
    }
    return reason.empty() ? L"error " + std::to_wstring(code) : reason;
}

} // namespace mj::win32
