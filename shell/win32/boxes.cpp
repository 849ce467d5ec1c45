#include "shell/win32/boxes.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "shell/win32/keys.h"
#include "shell/win32/text.h"

namespace mj::win32 {
namespace {

// The system's message box dismisses on Enter whatever modifiers are held, so the boxes are
// dialogs of the game's own, built from a template in memory, in a modal loop of their own.
constexpr int TextId = 0x0FFF;
constexpr int IconId = 0x0FFE;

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

struct BoxState {
    std::wstring text;
    bool errorIcon = false;
    HFONT font = nullptr;
    bool dismissed = false;
};

HWND Control(HWND box, const wchar_t* kind, const wchar_t* text, DWORD style, int id) {
    return CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, box,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void LayOut(HWND box, BoxState& state) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    state.font = CreateFontIndirectW(&metrics.lfMessageFont);

    // The button is a group of its own, so the arrow keys never move the focus off it.
    const std::wstring button(Box::Button.begin(), Box::Button.end());
    HWND ok =
        Control(box, L"BUTTON", button.c_str(), WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, IDOK);
    HWND label =
        Control(box, L"STATIC", state.text.c_str(), WS_GROUP | SS_LEFT | SS_NOPREFIX, TextId);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    HWND icon = nullptr;
    int iconW = 0;
    int iconH = 0;
    if (state.errorIcon) {
        icon = Control(box, L"STATIC", nullptr, SS_ICON, IconId);
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)), 0);
        iconW = GetSystemMetrics(SM_CXICON);
        iconH = GetSystemMetrics(SM_CYICON);
    }

    // The sizes follow the message font as the system's own boxes do (dialog units of
    // that font).
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, state.font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE avg{};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &avg);
    const int unitX = (avg.cx / 26 + 1) / 2;
    const int unitY = tm.tmHeight;
    const TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int margin = MulDiv(8, unitX, 4);
    const int textLeft = margin + (icon != nullptr ? iconW + margin : 0);
    RECT text{0, 0, std::max(1, BoxWidthLimit(screen.Width) - textLeft - margin), 0};
    DrawTextW(dc, state.text.c_str(), -1, &text,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(box, dc);

    const int buttonW = MulDiv(50, unitX, 4);
    const int buttonH = MulDiv(14, unitY, 8);
    const int gap = MulDiv(7, unitY, 8);
    const int rowH = std::max<int>(text.bottom, iconH);
    const int clientW = std::max<int>(textLeft + text.right, margin + buttonW) + margin;
    const int clientH = gap + rowH + gap + buttonH + gap;
    if (icon != nullptr) {
        SetWindowPos(icon, nullptr, margin, gap, iconW, iconH, SWP_NOZORDER);
    }
    SetWindowPos(label, nullptr, textLeft, gap + (rowH - text.bottom) / 2, text.right, text.bottom,
                 SWP_NOZORDER);
    SetWindowPos(ok, nullptr, (clientW - buttonW) / 2, gap + rowH + gap, buttonW, buttonH,
                 SWP_NOZORDER);

    RECT outer{0, 0, clientW, clientH};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE)));
    const TRect at = BoxPlacement(screen, outer.right - outer.left, outer.bottom - outer.top);
    SetWindowPos(box, HWND_TOP, at.Left, at.Top, at.Width, at.Height, 0);
    SendMessageW(box, DM_SETDEFID, IDOK, 0);
    // Once the box is shown and active: the focus set now could be lost to its activation.
    PostMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ok), TRUE);
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<BoxState*>(lParam);
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        LayOut(box, *state);
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        // A click on OK, the close box and the system's close (IDCANCEL); the keys never get
        // here, the modal loop has them.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            reinterpret_cast<BoxState*>(GetWindowLongPtrW(box, DWLP_USER))->dismissed = true;
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// A key-down for the box. True when the key is the box's (it dismissed the box or stayed
// put); false when the dialog manager and the system are to go on with it.
bool KeyTakenByBox(const MSG& msg, BoxState& state) {
    const auto press = KeyPressFor(msg.message, msg.wParam, msg.lParam);
    if (!press) {
        return false;
    }
    switch (KeyInBox(press->Key, press->Held)) {
    case BoxKey::Dismisses:
        state.dismissed = true;
        return true;
    case BoxKey::StaysPut:
        return true;
    case BoxKey::Ignored:
        return false;
    }
    return false;
}

// Runs the box's messages and every other window's of the thread until the box is
// dismissed. A quit asked for meanwhile is the program's: asked again once the box is gone.
void RunModal(HWND box, BoxState& state) {
    while (!state.dismissed) {
        MSG msg{};
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) {
                PostQuitMessage(static_cast<int>(msg.wParam));
            }
            return;
        }
        if ((msg.hwnd == box || IsChild(box, msg.hwnd)) && KeyTakenByBox(msg, state)) {
            continue;
        }
        if (!IsDialogMessageW(box, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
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

} // namespace

BoxShown ShowBox(HINSTANCE instance, HWND owner, const Box& box, HWND* onTop) {
    const std::vector<WORD> tmpl = BoxTemplate(Widen(box.Title));
    BoxState state{Widen(box.Text), box.Symbol == Box::Icon::Error};
    ThreadWindowsDisabled modal;
    HWND dialog =
        CreateDialogIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(tmpl.data()),
                                   owner, BoxProc, reinterpret_cast<LPARAM>(&state));
    if (dialog == nullptr) {
        const DWORD why = GetLastError();
        if (state.font != nullptr) {
            DeleteObject(state.font);
        }
        SetLastError(why); // the caller may say it
        return BoxShown::Failed;
    }
    HWND under = nullptr;
    if (onTop != nullptr) {
        under = std::exchange(*onTop, dialog);
    }
    ShowWindow(dialog, SW_SHOW);
    RunModal(dialog, state);
    if (onTop != nullptr) {
        *onTop = under;
    }
    modal.Restore();
    DestroyWindow(dialog);
    if (state.font != nullptr) {
        DeleteObject(state.font);
    }
    return BoxShown::Dismissed;
}

void DismissBox(HWND box) { SendMessageW(box, WM_COMMAND, IDOK, 0); }

void BringBoxForward(HWND box) {
    SetForegroundWindow(box);
    FlashWindow(box, TRUE);
}

} // namespace mj::win32
