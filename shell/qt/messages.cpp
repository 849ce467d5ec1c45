#include "shell/qt/messages.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include "shell/box_texts.h"

namespace mj::qt {
namespace {

// Centred on the screen rather than over the main window, whatever the window manager
// would choose for a dialog without a parent.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect frame = frameGeometry();
            const QPoint offset = pos() - frame.topLeft();
            QRect target = frame;
            target.moveCenter(screen->geometry().center());
            move(target.topLeft() + offset);
        }
    }
};

// A focused push button clicks on Return and Enter whatever modifiers are held; the box
// is dismissed by Enter only with no Shift, Ctrl or Alt, so those presses stop here. The
// space bar, Esc and a click keep their usual way.
class PlainEnterOnly final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter &&
                (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, const QString& title,
                                     const QString& text, QWidget* over) {
    auto box = std::make_unique<CentredBox>(icon, title, text, QMessageBox::NoButton);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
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
    ok->installEventFilter(new PlainEnterOnly(ok));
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

} // namespace

std::unique_ptr<QMessageBox> MakeLostBox(const QString& title, const QString& text, QWidget* over) {
    return MakeBox(QMessageBox::NoIcon, title, text, over);
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& title, const QString& errorText,
                                          QWidget* over) {
    return MakeBox(QMessageBox::Critical, title,
                   QString::fromStdString(ErrorBoxText(errorText.toStdString())), over);
}

} // namespace mj::qt
