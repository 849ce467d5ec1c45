#include "shell/qt/main_window.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <tuple>

#include "shell/density.h"
#include "shell/qt/keymap.h"
#include "shell/qt/messages.h"
#include "shell/qt/pictures.h"

namespace mj::qt {

static QRect ToQRect(const TRect& r) { return {r.Left, r.Top, r.Width, r.Height}; }

// The part of the window the scene is drawn in; the scroll bars sit beside it.
class ClientArea final : public QWidget {
public:
    ClientArea(MainWindow& owner) : QWidget(&owner), owner_(owner) {
        // paintEvent covers every pixel it is asked for, the window colour included.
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
            painter.fillRect(r, palette().brush(backgroundRole()));
            owner_.PaintScene(painter, r);
        }
    }
    void wheelEvent(QWheelEvent* event) override {
        const bool sideways = event->angleDelta().x() != 0 && event->angleDelta().y() == 0;
        QScrollBar* bar = sideways ? owner_.HorizontalBar() : owner_.VerticalBar();
        if (bar->isVisible()) {
            QCoreApplication::sendEvent(bar, event);
        }
    }

private:
    MainWindow& owner_;
};

namespace {

QScrollBar* MakeBar(Qt::Orientation o, QWidget* parent) {
    auto* bar = new QScrollBar(o, parent);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setSingleStep(8);
    // The content follows a dragged box only once it is let go.
    bar->setTracking(false);
    bar->hide();
    return bar;
}

} // namespace

MainWindow::MainWindow(const Layout& layout, QString title, std::unique_ptr<QtTimerPort> timers)
    : title_(std::move(title)),
      outerSize_(layout.Form.Bounds.Width, layout.Form.Bounds.Height),
      timers_(timers ? std::move(timers) : std::make_unique<QtTimerPort>()) {
    setWindowTitle(QString::fromStdString(layout.Form.Caption));
    // The minimised window and the task bar show the program's name, not the caption.
    setWindowIconText(title_);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);

    font_.setFamilies({QString::fromStdString(layout.Form.FontName), QStringLiteral("DejaVu Sans")});
    font_.setPixelSize(layout.Form.FontHeight);
    setFont(font_);

    client_ = new ClientArea(*this);
    hbar_ = MakeBar(Qt::Horizontal, this);
    vbar_ = MakeBar(Qt::Vertical, this);
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(v, scrollY_); });
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(scrollX_, v); });

    timers_->Deliver = [this](TTimer& timer) { RunHandler([&timer] { timer.Tick(); }); };
    form_ = std::make_unique<TForm1>(layout, *this, *timers_);

    LoadPictures();
    FitToScreenDensity(layout.Form);
    SizeLabels();
    CreateGauges();
    form_->SetObserver(this);

    move(layout.Form.Bounds.Left, layout.Form.Bounds.Top);
    resize(outerSize_);
    UpdateScrollBars();
}

MainWindow::~MainWindow() {
    // The scene's timers give their system timers back to the port, so it goes first.
    form_.reset();
}

QWidget* MainWindow::Client() const { return client_; }

QProgressBar* MainWindow::Gauge(const TProgressBar& bar) const { return gauges_.value(&bar); }

void MainWindow::LoadPictures() {
    for (TImage* image : {&form_->Image1, &form_->Image2, &form_->Image3, &form_->Image4}) {
        // Drawn straight from the program's constant data: a pixmap would be a copy.
        PictureStrips picture = StoredPicture(image->Picture(), image->Transparent());
        if (picture.IsNull()) {
            throw ELayoutError("cannot load the picture " + image->Picture());
        }
        const QSize size = picture.Size();
        pictures_.insert(image, std::move(picture));
        if (image->AutoSize()) {
            image->SetWidth(size.width());
            image->SetHeight(size.height());
        }
    }
}

void MainWindow::FitToScreenDensity(const FormSpec& form) {
    const QScreen* s = screen();
    const int dpi = s != nullptr ? qRound(s->logicalDotsPerInch()) : form.PixelsPerInch;
    if (dpi == form.PixelsPerInch) {
        return;
    }
    font_.setPixelSize(qRound(static_cast<double>(form.FontHeight) * dpi / form.PixelsPerInch));
    setFont(font_);
    const int textHeight = QFontMetrics(font_).height();
    if (textHeight == form.TextHeight) {
        return;
    }
    for (TElement* e : form_->Controls()) {
        e->SetBounds(ScaleBounds(e->BoundsRect(), textHeight, form.TextHeight));
    }
}

void MainWindow::SizeLabels() {
    const QFontMetrics metrics(font_);
    for (TLabel* label : {&form_->Label1, &form_->Label2, &form_->Label3}) {
        if (label->AutoSize()) {
            const QString caption = QString::fromStdString(label->Caption());
            label->SetWidth(metrics.horizontalAdvance(caption));
            label->SetHeight(metrics.height());
        }
    }
}

void MainWindow::CreateGauges() {
    for (TProgressBar* bar : {&form_->ProgressBar1, &form_->ProgressBar2, &form_->ProgressBar3}) {
        auto* gauge = new QProgressBar(client_);
        gauge->setOrientation(Qt::Horizontal);
        gauge->setRange(bar->Min(), bar->Max());
        gauge->setValue(bar->Position());
        gauge->setTextVisible(false);
        gauge->setFocusPolicy(Qt::NoFocus);
        gauge->setGeometry(ToQRect(bar->BoundsRect()));
        gauges_.insert(bar, gauge);
    }
}

template <typename F>
void MainWindow::RunHandler(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // The handler has ended; the player learns why, then the game goes on.
        MakeErrorBox(title_, QString::fromUtf8(e.what()), this)->exec();
    }
}

void MainWindow::ShowLostMessage(const std::string& text) {
    MakeLostBox(title_, QString::fromStdString(text), this)->exec();
}

void MainWindow::CloseMainWindow() { close(); }

void MainWindow::ElementChanged(const TElement& element, const TRect& before, const TRect& after) {
    if (QProgressBar* gauge = gauges_.value(&element)) {
        gauge->setGeometry(ToQRect(after));
        gauge->setValue(static_cast<const TProgressBar&>(element).Position());
    } else if (!scrolling_) {
        client_->update(ToQRect(before));
        client_->update(ToQRect(after));
    }
    if (!scrolling_ && !(before == after)) {
        UpdateScrollBars();
    }
}

void MainWindow::PaintScene(QPainter& painter, const QRect& dirty) const {
    for (const TElement* e : form_->Controls()) {
        const QRect bounds = ToQRect(e->BoundsRect());
        if (!bounds.intersects(dirty)) {
            continue;
        }
        if (const auto it = pictures_.constFind(e); it != pictures_.constEnd()) {
            // Drawn at its natural size from the top-left corner, clipped to the element.
            const PictureStrips& picture = it.value();
            const QRect source(0, 0, std::min(bounds.width(), picture.Size().width()),
                               std::min(bounds.height(), picture.Size().height()));
            picture.Draw(painter, bounds.topLeft(), source, dirty);
        } else if (const auto* label = dynamic_cast<const TLabel*>(e)) {
            painter.fillRect(bounds, palette().color(QPalette::Window));
            painter.setPen(palette().color(QPalette::WindowText));
            painter.setFont(font_);
            painter.drawText(bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             QString::fromStdString(label->Caption()));
        }
    }
}

void MainWindow::ScrollTo(int x, int y) {
    x = std::clamp(x, 0, scroll_.Horizontal.Maximum());
    y = std::clamp(y, 0, scroll_.Vertical.Maximum());
    const int dx = x - scrollX_;
    const int dy = y - scrollY_;
    if (dx == 0 && dy == 0) {
        return;
    }
    scrolling_ = true;
    form_->ScrollBy(dx, dy);
    scrollX_ = x;
    scrollY_ = y;
    scrolling_ = false;
    for (auto [bar, pos] : {std::pair{hbar_, x}, std::pair{vbar_, y}}) {
        const QSignalBlocker quiet(bar);
        bar->setValue(pos);
    }
    client_->update();
    UpdateScrollBars();
}

void MainWindow::UpdateScrollBars() {
    int rangeX = 0;
    int rangeY = 0;
    ContentRanges(form_->Controls(), scrollX_, scrollY_, rangeX, rangeY);
    // Most moves leave the ranges as they were: then the bars have nothing to do.
    if (barsFitted_ && rangeX == scroll_.Horizontal.Range && rangeY == scroll_.Vertical.Range &&
        size() == barsFittedTo_) {
        return;
    }
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vbar_);
    const int barHeight = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, hbar_);
    scroll_ = LayOutScrollBars(rangeX, rangeY, width(), height(), barWidth, barHeight);
    barsFitted_ = true;
    barsFittedTo_ = size();

    const ScrollAxis& h = scroll_.Horizontal;
    const ScrollAxis& v = scroll_.Vertical;
    client_->setGeometry(0, 0, h.Extent, v.Extent);
    hbar_->setGeometry(0, v.Extent, h.Extent, barHeight);
    vbar_->setGeometry(h.Extent, 0, barWidth, v.Extent);
    for (auto [bar, axis, pos] : {std::tuple{hbar_, &h, scrollX_}, std::tuple{vbar_, &v, scrollY_}}) {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, axis->Maximum());
        bar->setPageStep(std::max(1, axis->Extent));
        bar->setValue(std::min(pos, axis->Maximum()));
        bar->setVisible(axis->Visible);
    }
    // A range that shrank below the position scrolls the content back into it.
    if (scrollX_ > h.Maximum() || scrollY_ > v.Maximum()) {
        ScrollTo(scrollX_, scrollY_);
    }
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

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (IsFocusNavigation(*event)) {
        return;
    }
    RunHandler([&] { form_->KeyDown(VirtualKey(*event), ShiftStateOf(*event)); });
    // What the window system would still do with the key after the game saw it.
    if (event->key() == Qt::Key_F4 && event->modifiers().testFlag(Qt::AltModifier)) {
        close();
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateScrollBars();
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
