// Built with the timer limit that runs out: the patrol gets its timer, the beam none.

#include <functional>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "shell/qt/app.h"
#include "shell/qt/main_window.h"
#include "shell/stored_layout.h"

using namespace mj;
using namespace mj::qt;

// Fires the beam when its timer cannot be had, then checks the error box and that the window still
// takes keys. The box is modal, so a polling timer reads and dismisses it from within the box's
// event loop, while the key press that raised it is still waiting.
class TimerErrorTest : public QObject {
    Q_OBJECT
private slots:
    void errorBoxFromAFailingTimerThenPlayGoesOn();
};

void TimerErrorTest::errorBoxFromAFailingTimerThenPlayGoesOn() {
    MainWindow w(LoadStoredLayout(), "monsterjagd");
    w.show();
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped first, so that no later tick sends a second Return.
            poll.stop();
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    // Must run before Space is sent: that call returns only after the box closes.
    poll.start();
    QTest::keyClick(&w, Qt::Key_Space);
    QCOMPARE(text, QStringLiteral("Nicht genügend Timer verfügbar."));
    QCOMPARE(title, QStringLiteral("monsterjagd"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(w.Form().Timer1.Stuck());
    QCOMPARE(w.Form().Image3.Width(), 13); // the handler ended before widening the beam
    QVERIFY(w.isVisible());
    // One step is 10 pixels, from the stored left edge 10 to 20.
    QTest::keyClick(&w, Qt::Key_Right);
    QCOMPARE(w.Form().Image2.Left(), 20);
}

int main(int argc, char** argv) {
    KeepPixelsUnscaled();
    QApplication app(argc, argv);
    TimerErrorTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "timer_error_test.moc"
