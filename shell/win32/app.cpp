#include "shell/win32/app.h"

#include <commctrl.h>

#include "shell/win32/boxes.h"
#include "shell/win32/main_window.h"
#include "shell/win32/text.h"

namespace mj::win32 {

// The program's entry in the task bar and the task switcher: a window of no size that
// carries the application's title and owns the main window, so that the entry shows the
// title rather than the main window's caption. Minimising the main window minimises it,
// restoring it shows the main window again.
class ApplicationWindow {
public:
    static constexpr const wchar_t* ClassName = L"MonsterjagdApplication";

    ApplicationWindow(HINSTANCE instance, const std::wstring& title) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        wc.lpszClassName = ClassName;
        RegisterClassExW(&wc);
        const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
        const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
        window_ = CreateWindowExW(0, ClassName, title.c_str(),
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                                  nullptr, nullptr, instance, this);
        if (window_ == nullptr) {
            throw ELayoutError("cannot create the program's window: " +
                               SystemReason(GetLastError()));
        }
    }
    ~ApplicationWindow() {
        if (IsWindow(window_)) {
            DestroyWindow(window_);
        }
    }
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    HWND Handle() const { return window_; }

    void Show(StartState state, MainWindow& main) {
        game_ = &main;
        main_ = main.Handle();
        // Not ShowWindow: the first ShowWindow of the process may take the starting
        // program's wish, which is meant for the main window.
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        switch (state) {
        case StartState::Maximised:
            ShowWindow(main_, SW_SHOWMAXIMIZED);
            break;
        case StartState::MinimisedInactive:
            // The main window shows, in the normal state, once the entry is restored.
            ShowWindow(window_, SW_SHOWMINNOACTIVE);
            break;
        case StartState::Normal:
            // The first ShowWindow may take the starting program's wish instead (minimised,
            // hidden, ...), which the game does not follow; the second never does.
            ShowAtStart(main_, SW_SHOWNORMAL);
            if (!IsWindowVisible(main_) || IsIconic(main_) || IsZoomed(main_)) {
                ShowWindow(main_, SW_SHOWNORMAL);
            }
            break;
        }
        if (state != StartState::MinimisedInactive) {
            SetForegroundWindow(main_);
        }
        // From here on the entry and the main window keep each other's state.
        following_ = true;
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<ApplicationWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr || self->main_ == nullptr || !IsWindow(self->main_)) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        return self->Handle(message, wParam, lParam);
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                // Asked of the main window, as its own close is: under a box nothing closes.
                PostMessageW(main_, WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case WM_CLOSE:
            // Left to the system, the entry would go and the main window with it.
            PostMessageW(main_, WM_CLOSE, 0, 0);
            return 0;
        case WM_SIZE:
            // Whatever minimised or restored the entry: the task bar, a task switcher,
            // SwitchToThisWindow or another program's ShowWindow.
            if (following_) {
                if (wParam == SIZE_MINIMIZED) {
                    if (IsWindowVisible(main_)) {
                        ShowWindow(main_, SW_HIDE);
                    }
                } else {
                    ShowMain();
                }
            }
            break;
        case WM_ACTIVATE:
            // The entry itself is never where the player types: the main window is.
            if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(window_) && IsWindowVisible(main_) &&
                IsWindowEnabled(main_)) {
                SetActiveWindow(main_);
                return 0;
            }
            break;
        default:
            break;
        }
        return DefWindowProcW(window_, message, wParam, lParam);
    }

    // The main window as it was before the entry was minimised, maximised included.
    void ShowMain() {
        if (IsWindowVisible(main_) && !IsIconic(main_)) {
            return;
        }
        ShowWindow(main_, IsIconic(main_) ? SW_RESTORE : SW_SHOW);
        game_->ComeForward();
    }

    HWND window_ = nullptr;
    // The game's main window while main_ is a window; destroyed, it is asked nothing more.
    MainWindow* game_ = nullptr;
    HWND main_ = nullptr;
    bool following_ = false;
};

namespace {

void ToStandardError(const std::string& line) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) {
        return; // started as a program of the desktop usually is: nobody reads it
    }
    const std::string bytes = line + "\n";
    DWORD written = 0;
    WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

StartState StartStateFor(int showCommand) {
    switch (showCommand) {
    case SW_SHOWMAXIMIZED:
        return StartState::Maximised;
    case SW_SHOWMINNOACTIVE:
        return StartState::MinimisedInactive;
    default:
        return StartState::Normal;
    }
}

WindowsStartup::WindowsStartup(HINSTANCE instance, int showCommand)
    : instance_(instance),
      showCommand_(showCommand) {}

// The main window goes before the application's window that owns it.
WindowsStartup::~WindowsStartup() {
    window_.reset();
    application_.reset();
}

std::string WindowsStartup::ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

char32_t WindowsStartup::LowerCaseOf(char32_t c) {
    if (c > 0xFFFF) {
        return c; // beyond one UTF-16 unit: left as it is
    }
    wchar_t unit = static_cast<wchar_t>(c);
    CharLowerBuffW(&unit, 1);
    return unit;
}

void WindowsStartup::SetApplicationTitle(const std::string& title) {
    title_ = Widen(title);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
}

void WindowsStartup::ShowMainWindow(const Layout& layout, const std::string& title) {
    try {
        application_ = std::make_unique<ApplicationWindow>(instance_, title_);
        MainWindow::Register(instance_);
        window_ = std::make_unique<MainWindow>(instance_, layout, title, application_->Handle());
    } catch (...) {
        // A broken build (a picture missing from it) or a system that refuses a window: the
        // windows made before go.
        window_.reset();
        application_.reset();
        throw;
    }
    application_->Show(StartStateFor(showCommand_), *window_);
    window_->FollowOwner();
}

void WindowsStartup::RunEventLoop() {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void WindowsStartup::ShowStartError(const Box& box) {
    // The main window's end asked the message loop to quit: the box would take that for its
    // own and vanish unread.
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Said on the standard error stream too, where whoever started the game gave one (a
    // console, a log): before the box shows, and with the system's reason when it cannot.
    ToStandardError(box.Title + ": " + box.Text);
    if (ShowBox(instance_, nullptr, box) == BoxShown::Failed) {
        ToStandardError(box.Title + ": the error box cannot show: " + SystemReason(GetLastError()));
    }
}

} // namespace mj::win32
