#pragma once

#include <map>
#include <memory>
#include <string>

#include "shell/scene_window.h"

namespace mj::web {

// Hands every picture the program carries to the page to decode, which the browser does off
// the page's main thread while the program goes on starting; the window loads them later.
void DecodeStoredPictures();

// The game's main window `Form1` of class TForm1: the scene's window
// (shell/scene_window.h) carried out in the page: a frame of its own drawn in the page, the
// scene in a canvas, the browser's progress bars as the gauges, a worker's intervals as the
// timers and a modal <dialog> for each box (shell/web/page.js does what the page's elements
// do). It holds no game rule and no decision of the scene's window of its own.
class MainWindow final : private WindowSystem {
public:
    MainWindow(const Layout& layout, std::string title);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    SceneWindow& Scene() { return *scene_; }

    // A key-down by the key's virtual-key code, the keyboard's (while the window shows, the
    // window listens to the page's key-downs) or an on-screen key's: what it came to.
    KeyOutcome KeyDown(Word key, TShiftState held);
    // Paints what has been asked for since the last paint, in one go.
    void PaintAsked();

    // Runs once the window has closed, after the handler that closed it has returned.
    void (*AfterClose)(void*) = nullptr;

private:
    // WindowSystem
    bool StartTimer(int id, int milliseconds) override;
    void StopTimer(int id) override;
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

    // The layout, while the scene is made from it: its labels name the gauges.
    const Layout* layout_ = nullptr;
    std::map<const TElement*, int> pictures_; // the page's number for each picture
    std::map<const TElement*, int> gauges_;   // and for each gauge
    // What waits to be painted: empty when Width or Height is 0.
    TRect dirty_{};
    bool paintAsked_ = false;
    // The canvas's size: a canvas made larger or smaller starts blank.
    Extent canvas_{};
    std::unique_ptr<SceneWindow> scene_;
};

} // namespace mj::web
