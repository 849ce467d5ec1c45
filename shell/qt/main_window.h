#pragma once

#include <QFont>
#include <QHash>
#include <QWidget>
#include <array>
#include <memory>

#include "game/form.h"
#include "game/layout.h"
#include "shell/qt/pictures.h"
#include "shell/scroll.h"
#include "shell/qt/timers.h"

class QProgressBar;
class QScrollBar;

namespace mj::qt {

class ClientArea;

// The game's main window: it owns the scene, turns key presses and timer ticks into calls
// on the rules, draws the scene and scrolls it. It holds no game rule of its own.
class MainWindow final : public QWidget, public WindowPort, public ElementObserver {
    Q_OBJECT
public:
    MainWindow(const Layout& layout, QString title, std::unique_ptr<QtTimerPort> timers = {});
    ~MainWindow() override;

    TForm1& Form() { return *form_; }
    const QFont& SceneFont() const { return font_; }
    QWidget* Client() const;
    QScrollBar* HorizontalBar() const { return hbar_; }
    QScrollBar* VerticalBar() const { return vbar_; }
    QProgressBar* Gauge(const TProgressBar& bar) const;
    const ScrollState& Scroll() const { return scroll_; }
    QPoint ScrollPosition() const { return {scrollX_, scrollY_}; }

    // Moves the content to the given scroll position, clamped to the ranges.
    void ScrollTo(int x, int y);

    // WindowPort
    void ShowLostMessage(const std::string& text) override;
    void CloseMainWindow() override;

    // ElementObserver
    void ElementChanged(const TElement& element, const TRect& before,
                        const TRect& after) override;

    void PaintScene(QPainter& painter, const QRect& dirty) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    template <typename F>
    void RunHandler(F&& handler);
    void LoadPictures();
    void FitToScreenDensity(const FormSpec& form);
    void SizeLabels();
    void CreateGauges();
    void UpdateScrollBars();
    void FitOuterSize();

    QString title_;
    QSize outerSize_;
    bool outerSizeFitted_ = false;
    QFont font_;
    std::unique_ptr<QtTimerPort> timers_;
    ClientArea* client_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    std::unique_ptr<TForm1> form_;
    QHash<const TElement*, PictureStrips> pictures_;
    QHash<const TElement*, QProgressBar*> gauges_;
    ScrollState scroll_;
    bool barsFitted_ = false;
    QSize barsFittedTo_;
    int scrollX_ = 0;
    int scrollY_ = 0;
    bool scrolling_ = false;
};

} // namespace mj::qt
