#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "shell/scene_window.h"

namespace mj::win32 {

// How the program that started the game asked for its window to be shown.
enum class StartState { Normal, Maximised, MinimisedInactive };
StartState StartStateFor(int showCommand);

// The first ShowWindow of the game, on its main window; the system's ShowWindow.
BOOL ShowAtStart(HWND window, int command);

class ApplicationWindow;
class MainWindow;

// The game's start on Windows: the program file and the letters as the system has them,
// the application's window for the task bar, the main window shown as `showCommand` asks,
// the message loop, and the error box of a start that fails.
class WindowsStartup final : public Startup {
public:
    WindowsStartup(HINSTANCE instance, int showCommand);
    ~WindowsStartup();
    WindowsStartup(const WindowsStartup&) = delete;
    WindowsStartup& operator=(const WindowsStartup&) = delete;

    std::string ProgramFile() override;
    char32_t LowerCaseOf(char32_t c) override;
    void SetApplicationTitle(const std::string& title) override;
    void ShowMainWindow(const Layout& layout, const std::string& title) override;
    void RunEventLoop() override;
    void ShowStartError(const Box& box) override;

private:
    HINSTANCE instance_;
    int showCommand_;
    std::wstring title_;
    std::unique_ptr<ApplicationWindow> application_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace mj::win32
