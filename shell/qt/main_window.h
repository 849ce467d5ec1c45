#pragma once

#include <memory>
#include <QFont>
#include <QHash>
#include <QWidget>

#include "game/form.h"
#include "game/layout.h"
#include "shell/qt/pictures.h"
#include "shell/scene_window.h"

class QProgressBar;
class QScrollBar;

namespace mj::qt {

class ClientArea;

// The game's main window in Qt's widgets: the scene's window (shell/scene_window.h)
// carried out with a client widget, two scroll bars and Qt's own gauges. It holds no game
// rule and no decision of the scene's window of its own.
class MainWindow final : public QWidget, private WindowSystem {
    Q_OBJECT
public:
    MainWindow(const Layout& layout, const std::string& title);
    ~MainWindow() override;

    TForm1& Form() { return scene_->Form(); }
    const QFont& SceneFont() const { return font_; }
    QWidget* Client() const;
    QScrollBar* HorizontalBar() const { return hbar_; }
    QScrollBar* VerticalBar() const { return vbar_; }
    QProgressBar* Gauge(const TProgressBar& bar) const;
    const ScrollState& Scroll() const { return scene_->Bars(); }
    QPoint ScrollPosition() const { return {scene_->ScrollX(), scene_->ScrollY()}; }

    // Moves the content to the given scroll position, clamped to the ranges.
    void ScrollTo(int x, int y) { scene_->ScrollTo(x, y); }

    void PaintScene(QPainter& painter, const QRect& dirty);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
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

    void FitOuterSize();

    QSize outerSize_;
    bool outerSizeFitted_ = false;
    int storedDotsPerInch_;
    QFont font_;
    ClientArea* client_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    QHash<const TElement*, PictureStrips> pictures_;
    QHash<const TElement*, QProgressBar*> gauges_;
    // While the client area paints.
    QPainter* painter_ = nullptr;
    // Qt gives its timers ids of its own: the table's id of each running timer, and back.
    QHash<int, int> tableIdOf_;
    QHash<int, int> qtIdOf_;
    std::unique_ptr<SceneWindow> scene_;
};

} // namespace mj::qt
