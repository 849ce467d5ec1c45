#include "shell/qt/boxes.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include "shell/qt/keys.h"

namespace mj::qt {
namespace {

// Placed as every box is (BoxPlacement), whatever the window manager would choose for a
// dialog without a parent.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect s = screen->geometry();
            const QRect frame = frameGeometry();
            const TRect at =
                BoxPlacement({s.x(), s.y(), s.width(), s.height()}, frame.width(), frame.height());
            // move() places the widget, inside the frame.
            move(QPoint(at.Left, at.Top) + pos() - frame.topLeft());
        }
    }
};

// A focused push button clicks on Return and Enter whatever is held; the keys the box
// must not act on stop here, press and release. Those that dismiss it take Qt's own way:
// the button clicks, or the box takes Esc as its escape button.
class BoxKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            if (KeyInBox(VirtualKey(key), ShiftStateOf(key)) == BoxKey::StaysPut) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QMessageBox::Icon IconOf(Box::Icon icon) {
    return icon == Box::Icon::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
}

} // namespace

std::unique_ptr<QMessageBox> MakeBox(const Box& what, QWidget* over) {
    auto box =
        std::make_unique<CentredBox>(IconOf(what.Symbol), QString::fromStdString(what.Title),
                                     QString::fromStdString(what.Text), QMessageBox::NoButton);
    QPushButton* ok =
        box->addButton(QString::fromUtf8(Box::Button.data(), qsizetype(Box::Button.size())),
                       QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    box->setTextFormat(Qt::PlainText);
    // The one button sits centred below the text, as message boxes of this kind have it.
    if (auto* buttons = box->findChild<QDialogButtonBox*>()) {
        buttons->setCenterButtons(true);
    }
    ok->installEventFilter(new BoxKeys(ok));
    ok->setFocus();
    // A Wayland client cannot place its windows: the compositor attaches the box to the
    // game's window and puts it over it only if told whose box it is. The box stays a
    // window of its own, with no parent widget, so Qt neither centres it on the game's
    // window nor blocks less than every window of the program.
    if (over != nullptr && over->window()->windowHandle() != nullptr) {
        box->winId(); // the box's own window, made now so it can be told
        box->windowHandle()->setTransientParent(over->window()->windowHandle());
    }
    return box;
}

} // namespace mj::qt
