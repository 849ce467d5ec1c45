#pragma once

#include <memory>
#include <QApplication>

#include "shell/scene_window.h"

namespace mj::qt {

class MainWindow;

// True when Qt can open a window here: a display, or a platform chosen explicitly.
bool HaveDisplay();

// Qt would otherwise turn a denser screen into a device pixel ratio and stretch every
// picture; the game keeps its pixels and applies its own density rule to the layout.
// Must run before the application object is created.
void KeepPixelsUnscaled();

// The game needs no GLib integration, and Qt's own event loop wakes its timers on the
// exact time rather than on GLib's whole milliseconds: a shot lasts 100 ms, not 100 to 104.
// Must run before the application object is created.
void UsePreciseEventLoop();

// Qt's application object as the game makes it: Qt sees the program's name and no command
// line, pixels stay unscaled, and what Qt logs on the way is held until it stands, so a
// start that cannot reach its display ends with one clear report. Without a reachable
// display, or a window system to ask for, it says so and Ready() is false.
class GameApplication final {
public:
    explicit GameApplication(const char* programName);
    ~GameApplication();
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    bool Ready() const { return app_ != nullptr; }

private:
    std::unique_ptr<QApplication> app_;
};

// The game's start on Qt (shell/start.h): the program's title as the application's name,
// the desktop file name and the icon, the main window, Qt's event loop, and the start
// error in a box of its own.
class QtStartup : public Startup {
public:
    QtStartup();
    ~QtStartup();

    std::string ProgramFile() override;
    char32_t LowerCaseOf(char32_t c) override;
    void SetApplicationTitle(const std::string& title) override;
    void ShowMainWindow(const Layout& layout, const std::string& title) override;
    void RunEventLoop() override;
    void ShowStartError(const Box& box) override;

    MainWindow* Window() const { return window_.get(); }

protected:
    // Between making the main window and showing it.
    virtual void BeforeShow(MainWindow&) {}

private:
    std::unique_ptr<MainWindow> window_;
};

} // namespace mj::qt
