#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "game/form.h"
#include "game/layout.h"
#include "shell/win32/pictures.h"
#include "shell/win32/scrolling.h"
#include "shell/win32/timers.h"

namespace mj::win32 {

// The game's main window `Form1` of class TForm1: it owns the scene, turns key-downs and
// timer ticks into calls on the rules, draws the scene and scrolls it. It holds no game
// rule of its own.
class MainWindow final : public WindowPort, public ElementObserver {
public:
    static constexpr const wchar_t* ClassName = L"TForm1";
    static void Register(HINSTANCE instance);

    // Creates the window, hidden, owned by the application's window `owner`.
    MainWindow(HINSTANCE instance, const Layout& layout, std::wstring title, HWND owner);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return window_; }
    TForm1& Form() { return *form_; }

    // Once shown as the game starts: from then on minimising the window by any path
    // minimises the task bar entry that owns it, and showing it again restores the entry.
    void FollowOwner() { followsOwner_ = true; }

    // WindowPort
    void ShowLostMessage(const std::string& text) override;
    void CloseMainWindow() override;

    // ElementObserver
    void ElementChanged(const TElement& element, const TRect& before,
                        const TRect& after) override;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    template <typename F>
    void RunHandler(F&& handler);
    void Paint();
    void PaintScene(HDC dc, const RECT& dirty) const;
    void LoadPictures();
    void MakeFont(const FormSpec& form);
    void SizeLabels();
    void CreateGauges();

    HINSTANCE instance_;
    std::wstring title_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    bool followsOwner_ = false;
    std::unique_ptr<Win32TimerPort> timers_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<ScrollBars> scroll_;
    std::map<const TElement*, std::unique_ptr<Picture>> pictures_;
    std::map<const TElement*, HWND> gauges_;
};

} // namespace mj::win32
