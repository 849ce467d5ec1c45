#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "game/form.h"
#include "game/layout.h"
#include "shell/scene_window.h"
#include "shell/win32/pictures.h"

namespace mj::win32 {

// The game's main window `Form1` of class TForm1: the scene's window
// (shell/scene_window.h) carried out with the Windows API, its own scroll bars and common
// controls' gauges. It holds no game rule and no decision of the scene's window of its own.
class MainWindow final : private WindowSystem {
public:
    static constexpr const wchar_t* ClassName = L"TForm1";
    static void Register(HINSTANCE instance);

    // Creates the window, hidden, owned by the application's window `owner`; `title` is the
    // application's, which the boxes carry.
    MainWindow(HINSTANCE instance, const Layout& layout, const std::string& title, HWND owner);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return window_; }
    TForm1& Form() { return scene_->Form(); }

    // Once shown as the game starts: from then on minimising the window by any path
    // minimises the task bar entry that owns it, and showing it again restores the entry.
    void FollowOwner() { followsOwner_ = true; }
    // Shown again from its task bar entry: the window comes to the front, or the box that
    // shows over it.
    void ComeForward();

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void OnScroll(ScrollDirection direction, int request);

    // WindowSystem
    int ScreenDotsPerInch() override;
    void SetSceneFontHeight(int pixels) override;
    Extent MeasureText(const std::string& text) override;
    Extent LoadPicture(const TImage& image) override;
    void MakeGauge(const TProgressBar& bar) override;
    void MoveGauge(const TProgressBar& bar, const TRect& bounds) override;
    void SetGaugePosition(const TProgressBar& bar, int position) override;
    void Repaint(const TRect& area) override;
    void RepaintAll() override;
    void FillWithFace(const TRect& area) override;
    void DrawPicture(const TImage& image, int left, int top, int width, int height,
                     const TRect& dirty) override;
    void WriteCaption(const TRect& bounds, const std::string& caption) override;
    Extent ClientSizeWithoutBars() override;
    Extent ScrollBarThickness() override;
    void PlaceScrollBars(const ScrollState& bars, int x, int y) override;
    void ShowScrollPosition(int x, int y) override;
    BoxShown ShowBox(const Box& box) override;
    void BringBoxForward() override;
    void Close() override;
    bool StartTimer(int id, int milliseconds) override;
    void StopTimer(int id) override;

    HINSTANCE instance_;
    std::wstring fontName_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    bool followsOwner_ = false;
    // The box on top while one shows, as its modal loop holds it.
    HWND box_ = nullptr;
    std::map<const TElement*, std::unique_ptr<Picture>> pictures_;
    std::map<const TElement*, HWND> gauges_;
    // While the window paints: the off-screen bitmap's device context.
    HDC canvas_ = nullptr;
    std::unique_ptr<SceneWindow> scene_;
};

} // namespace mj::win32
