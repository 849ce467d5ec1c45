#include "shell/qt/main_window.h"

#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QWindow>
#include <tuple>

#include "shell/qt/boxes.h"
#include "shell/qt/keys.h"
#include "shell/qt/pictures.h"
#include "shell/rects.h"

namespace mj::qt {

// Qt works out a rectangle's far edges in an int; an element's may lie beyond.
static QRect ToQRect(const TRect& r) {
    return {QPoint(r.Left, r.Top),
            QPoint(ClampedEdge(RightOf(r) - 1), ClampedEdge(BottomOf(r) - 1))};
}

// The part of the window the scene is drawn in; the scroll bars sit beside it.
class ClientArea final : public QWidget {
public:
    ClientArea(MainWindow& owner) : QWidget(&owner), owner_(owner) {
        // The scene's painting covers every pixel it is asked for, the window colour included.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // One rectangle at a time: under a plain rectangle Qt's raster engine blits at once,
        // while a clip of several rectangles sends every fill through span lists and, for
        // tall ones, through a thread pool, which costs far more than the pixels.
        for (const QRect& r : event->region()) {
            painter.setClipRect(r);
            owner_.PaintScene(painter, r);
        }
    }
    void wheelEvent(QWheelEvent* event) override {
        // Qt's scroll bars take the wheel as the scene's window would (SceneWindow::TurnWheel).
        const QPoint turn = event->angleDelta();
        QScrollBar* bar = WheelDirection(turn.x(), turn.y()) == ScrollDirection::Horizontal
                              ? owner_.HorizontalBar()
                              : owner_.VerticalBar();
        if (bar->isVisible()) {
            QApplication::sendEvent(bar, event);
        }
    }

private:
    MainWindow& owner_;
};

namespace {

QScrollBar* MakeBar(Qt::Orientation o, QWidget* parent) {
    auto* bar = new QScrollBar(o, parent);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setSingleStep(SceneWindow::LineStep);
    // The content follows a dragged box only once it is let go.
    bar->setTracking(false);
    bar->hide();
    return bar;
}

} // namespace

MainWindow::MainWindow(const Layout& layout, const std::string& title)
    : outerSize_(layout.Form.Bounds.Width, layout.Form.Bounds.Height),
      storedDotsPerInch_(layout.Form.PixelsPerInch) {
    setWindowTitle(QString::fromStdString(layout.Form.Caption));
    // The minimised window and the task bar show the program's name, not the caption.
    setWindowIconText(QString::fromStdString(title));
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);

    font_.setFamilies(
        {QString::fromStdString(layout.Form.FontName), QStringLiteral("DejaVu Sans")});
    font_.setPixelSize(layout.Form.FontHeight);
    setFont(font_);

    client_ = new ClientArea(*this);
    hbar_ = MakeBar(Qt::Horizontal, this);
    vbar_ = MakeBar(Qt::Vertical, this);
    connect(hbar_, &QScrollBar::valueChanged, this,
            [this](int v) { scene_->ScrollAlong(ScrollDirection::Horizontal, v); });
    connect(vbar_, &QScrollBar::valueChanged, this,
            [this](int v) { scene_->ScrollAlong(ScrollDirection::Vertical, v); });

    WindowSystem& system = *this;
    scene_ = std::make_unique<SceneWindow>(layout, system, title);

    move(layout.Form.Bounds.Left, layout.Form.Bounds.Top);
    resize(outerSize_);
    scene_->UpdateScrollBars();
}

MainWindow::~MainWindow() {
    // The scene's timers give their system timers back to the window, so it goes first.
    scene_.reset();
}

QWidget* MainWindow::Client() const { return client_; }

QProgressBar* MainWindow::Gauge(const TProgressBar& bar) const { return gauges_.value(&bar); }

int MainWindow::ScreenDotsPerInch() {
    const QScreen* s = screen();
    return s != nullptr ? qRound(s->logicalDotsPerInch()) : storedDotsPerInch_;
}

void MainWindow::SetSceneFontHeight(int pixels) {
    if (font_.pixelSize() != pixels) {
        font_.setPixelSize(pixels);
        setFont(font_);
    }
}

Extent MainWindow::MeasureText(const std::string& text) {
    const QFontMetrics metrics(font_);
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

Extent MainWindow::LoadPicture(const TImage& image) {
    // Drawn straight from the program's constant data: a pixmap would be a copy.
    PictureStrips picture = StoredPicture(image.Picture(), image.Transparent());
    if (picture.IsNull()) {
        throw ELayoutError("cannot load the picture " + image.Picture());
    }
    const QSize size = picture.Size();
    pictures_.insert(&image, std::move(picture));
    return {size.width(), size.height()};
}

void MainWindow::MakeGauge(const TProgressBar& bar) {
    auto* gauge = new QProgressBar(client_);
    gauge->setOrientation(Qt::Horizontal);
    gauge->setRange(bar.Min(), bar.Max());
    gauge->setValue(bar.Position());
    gauge->setTextVisible(false);
    gauge->setFocusPolicy(Qt::NoFocus);
    gauge->setGeometry(ToQRect(bar.BoundsRect()));
    gauges_.insert(&bar, gauge);
}

void MainWindow::MoveGauge(const TProgressBar& bar, const TRect& bounds) {
    gauges_.value(&bar)->setGeometry(ToQRect(bounds));
}

void MainWindow::SetGaugePosition(const TProgressBar& bar, int position) {
    gauges_.value(&bar)->setValue(position);
}

void MainWindow::Repaint(const TRect& area) { client_->update(ToQRect(area)); }

void MainWindow::RepaintAll() { client_->update(); }

void MainWindow::PaintScene(QPainter& painter, const QRect& dirty) {
    painter_ = &painter;
    scene_->Paint({dirty.x(), dirty.y(), dirty.width(), dirty.height()});
    painter_ = nullptr;
}

void MainWindow::FillWithFace(const TRect& area) {
    painter_->fillRect(ToQRect(area), palette().color(QPalette::Window));
}

void MainWindow::DrawPicture(const TImage& image, int left, int top, int width, int height,
                             const TRect& dirty) {
    pictures_.constFind(&image).value().Draw(*painter_, QPoint(left, top),
                                             QRect(0, 0, width, height), ToQRect(dirty));
}

void MainWindow::WriteCaption(const TRect& bounds, const std::string& caption) {
    painter_->setPen(palette().color(QPalette::WindowText));
    painter_->setFont(font_);
    painter_->drawText(ToQRect(bounds), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       QString::fromStdString(caption));
}

// The bars are the window's children: its whole inside is the client area without them.
Extent MainWindow::ClientSizeWithoutBars() { return {width(), height()}; }

Extent MainWindow::ScrollBarThickness() {
    return {style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vbar_),
            style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, hbar_)};
}

void MainWindow::PlaceScrollBars(const ScrollState& bars, int x, int y) {
    const Extent thickness = ScrollBarThickness();
    const ScrollAxis& h = bars.Horizontal;
    const ScrollAxis& v = bars.Vertical;
    client_->setGeometry(0, 0, h.Extent, v.Extent);
    hbar_->setGeometry(0, v.Extent, h.Extent, thickness.Height);
    vbar_->setGeometry(h.Extent, 0, thickness.Width, v.Extent);
    for (auto [bar, axis, pos] : {std::tuple{hbar_, &h, x}, std::tuple{vbar_, &v, y}}) {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, axis->Maximum());
        bar->setPageStep(std::max(1, axis->Extent));
        bar->setValue(pos);
        bar->setVisible(axis->Visible);
    }
}

void MainWindow::ShowScrollPosition(int x, int y) {
    for (auto [bar, pos] : {std::pair{hbar_, x}, std::pair{vbar_, y}}) {
        const QSignalBlocker quiet(bar);
        bar->setValue(pos);
    }
}

BoxShown MainWindow::ShowBox(const Box& box) {
    MakeBox(box, this)->exec();
    return BoxShown::Dismissed;
}

// Qt keeps its own stack of modal boxes: the one on top is the one that answers.
void MainWindow::BringBoxForward() {
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
}

void MainWindow::Close() { close(); }

// Qt's own timers of the GUI thread merge overdue ticks of a timer into one and keep them
// coming while the window is hidden or under a modal box, as the game's timers need.
bool MainWindow::StartTimer(int id, int milliseconds) {
    const int qtId = startTimer(milliseconds, Qt::PreciseTimer);
    if (qtId == 0) {
        return false;
    }
    tableIdOf_.insert(qtId, id);
    qtIdOf_.insert(id, qtId);
    return true;
}

void MainWindow::StopTimer(int id) {
    const int qtId = qtIdOf_.take(id);
    tableIdOf_.remove(qtId);
    killTimer(qtId);
}

void MainWindow::timerEvent(QTimerEvent* event) {
    scene_->Tick(tableIdOf_.value(event->timerId()));
}

bool MainWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WinIdChange:
        FitOuterSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) { event->setAccepted(scene_->CloseRequested()); }

// Qt hands the window system's keys to the modal box itself (boxes.cpp); a key sent to
// the window under a box is carried out here as the scene decides.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    switch (scene_->KeyDown(VirtualKey(*event), ShiftStateOf(*event))) {
    case KeyOutcome::ToTheRules:
        // What the window system would still do with the key after the game saw it.
        if (event->key() == Qt::Key_F4 && event->modifiers().testFlag(Qt::AltModifier)) {
            close();
        }
        break;
    case KeyOutcome::DismissesBox:
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->defaultButton()->click();
        }
        break;
    case KeyOutcome::KeptByBox:
        break;
    case KeyOutcome::LeftToSystem:
        event->ignore();
        break;
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scene_->UpdateScrollBars();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::ActiveWindowFocusReason);
}

// The stored size is the outer size, frame included; the frame is known only once the
// window manager has put one around the window.
void MainWindow::FitOuterSize() {
    if (outerSizeFitted_ || windowHandle() == nullptr) {
        return;
    }
    const QMargins m = windowHandle()->frameMargins();
    if (m.isNull()) {
        return;
    }
    outerSizeFitted_ = true;
    resize(outerSize_.width() - m.left() - m.right(), outerSize_.height() - m.top() - m.bottom());
}

} // namespace mj::qt
