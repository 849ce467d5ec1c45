#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app.h"
#include "density.h"
#include "fixture.h"
#include "keymap.h"
#include "layout_loader.h"
#include "keying.h"
#include "main_window.h"
#include "messages.h"
#include "pictures.h"

using namespace mj;

Q_DECLARE_METATYPE(mj::TRect)

namespace QTest {
template <>
inline char* toString(const mj::TRect& r) {
    return qstrdup(QString::asprintf("(%d,%d %dx%d)", r.Left, r.Top, r.Width, r.Height).toUtf8().constData());
}
} // namespace QTest

namespace {

// Fails to give a system timer while `fail` is set, as a system out of timers would.
class FailingTimers final : public QtTimerPort {
public:
    bool fail = false;

protected:
    int StartSystemTimer(int interval) override {
        return fail ? 0 : QtTimerPort::StartSystemTimer(interval);
    }
};

struct KeyLog {
    std::vector<Word> codes;
    std::vector<TShiftState> shifts;
};

// Records what reaches the rules, then lets the rules run as wired.
void Spy(MainWindow& w, KeyLog& log) {
    TKeyEvent rules = w.Form().OnKeyDown;
    w.Form().OnKeyDown = [&log, rules](TObject* sender, Word& key, TShiftState shift) {
        log.codes.push_back(key);
        log.shifts.push_back(shift);
        rules(sender, key, shift);
    };
}

std::unique_ptr<MainWindow> Open(std::unique_ptr<QtTimerPort> timers = {}) {
    auto w = std::make_unique<MainWindow>(LoadStoredLayout(), QStringLiteral("monsterjagd"),
                                          std::move(timers));
    w->show();
    w->activateWindow();
    return w;
}

// Runs `act` once the next modal box is up, so the test can look at it and dismiss it.
void WhenModalShows(std::function<void(QMessageBox&)> act) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*box);
        }
    });
    poll->start();
}

QImage Picture(const char* name) {
    return QImage(QStringLiteral(":/") + QLatin1String(name)).convertToFormat(QImage::Format_RGB32);
}

QImage Frame(MainWindow& w) { return w.Client()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void storedLayoutIsTheGamesLayout();
    void applicationTitle_data();
    void applicationTitle();
    void keysReachTheRules_data();
    void keysReachTheRules();
    void autoRepeatsEachReachTheRules();
    void noKeyScrolls();
    void lostMessageWithTicksRunningUnderIt();
    void lostBoxKeys_data();
    void lostBoxKeys();
    void errorBoxFromAFailingTimerThenPlayGoesOn();
    void altF4ClosesAfterTheRulesRan();
    void builtInPicturesAreTheBitmaps_data();
    void builtInPicturesAreTheBitmaps();
    void startSceneIsDrawnAsStored();
    void beamShowsWhileFiringAndIsGoneAfter();
    void gaugesAreDrawnAboveThePictures();
    void bothBarsShowAtStartAndRangesFollowTheElements();
    void scrollingMovesEveryElement();
    void windowAndFont();
    void layoutFollowsScreenDensity();
    void scaleBoundsRoundsEachEdge_data();
    void scaleBoundsRoundsEachEdge();
};

void ShellTest::storedLayoutIsTheGamesLayout() {
    QVERIFY(LoadStoredLayout() == test::StartLayout());
}

void ShellTest::applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/monsterjagd" << "monsterjagd";
    QTest::newRow("first keeps its case") << "/opt/MonsterJagd.exe" << "Monsterjagd";
    QTest::newRow("cut at the first dot") << "/a.b/Game.v2.bin" << "Game";
    QTest::newRow("upper case rest") << "SPIEL" << "Spiel";
}

void ShellTest::applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(path), title);
}

void ShellTest::keysReachTheRules_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");  // -1: never reaches the rules
    const int none = Qt::NoModifier;
    QTest::newRow("left") << int(Qt::Key_Left) << none << 37;
    QTest::newRow("up") << int(Qt::Key_Up) << none << 38;
    QTest::newRow("right") << int(Qt::Key_Right) << none << 39;
    QTest::newRow("down") << int(Qt::Key_Down) << none << 40;
    QTest::newRow("space") << int(Qt::Key_Space) << none << 32;
    QTest::newRow("letter") << int(Qt::Key_Q) << none << int('Q');
    QTest::newRow("shifted letter") << int(Qt::Key_Q) << int(Qt::ShiftModifier) << int('Q');
    QTest::newRow("digit") << int(Qt::Key_7) << none << int('7');
    QTest::newRow("percent is the 5 key, not left") << int(Qt::Key_Percent) << int(Qt::ShiftModifier) << int('5');
    QTest::newRow("apostrophe is not right") << int(Qt::Key_Apostrophe) << none << 0xDE;
    QTest::newRow("paren is not down") << int(Qt::Key_ParenLeft) << int(Qt::ShiftModifier) << int('9');
    QTest::newRow("alt") << int(Qt::Key_Alt) << int(Qt::AltModifier) << 18;
    QTest::newRow("f4") << int(Qt::Key_F4) << none << 115;
    QTest::newRow("f10") << int(Qt::Key_F10) << none << 121;
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << 27;
    QTest::newRow("keypad left without numlock") << int(Qt::Key_Left) << int(Qt::KeypadModifier) << 37;
    QTest::newRow("keypad 8 with numlock") << int(Qt::Key_8) << int(Qt::KeypadModifier) << 0x68;
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << -1;
    QTest::newRow("shift tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << -1;
    QTest::newRow("ctrl tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 9;
    QTest::newRow("unknown key") << int(Qt::Key_LaunchMail) << none << int(UnknownKey);
}

void ShellTest::keysReachTheRules() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    auto w = Open();
    KeyLog log;
    Spy(*w, log);
    const TRect beamBefore = w->Form().Image3.BoundsRect();
    // One event, as the window system delivers it: the modifier keys' own key-downs are
    // separate events.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(w.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(w.get(), &release);
    if (code < 0) {
        QVERIFY(log.codes.empty());
        QVERIFY(w->Form().Image3.BoundsRect() == beamBefore);  // not even pinned
        return;
    }
    QCOMPARE(log.codes.size(), size_t(1));
    QCOMPARE(int(log.codes[0]), code);
    QCOMPARE(log.shifts[0], ShiftStateOf(Qt::KeyboardModifiers(modifiers)));
}

void ShellTest::autoRepeatsEachReachTheRules() {
    auto w = Open();
    KeyLog log;
    Spy(*w, log);
    for (int i = 0; i < 5; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(w.get(), &press);
    }
    QCOMPARE(log.codes, std::vector<Word>(5, Word(39)));
    QCOMPARE(w->Form().Image2.Left(), 60);
}

void ShellTest::noKeyScrolls() {
    auto w = Open();
    for (Qt::Key k : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home, Qt::Key_Down,
                      Qt::Key_Right, Qt::Key_Space}) {
        QTest::keyClick(w.get(), k);
    }
    QCOMPARE(w->ScrollPosition(), QPoint(0, 0));
    QCOMPARE(w->HorizontalBar()->value(), 0);
    QCOMPARE(w->VerticalBar()->value(), 0);
}

void ShellTest::lostMessageWithTicksRunningUnderIt() {
    auto w = Open();
    TForm1& f = w->Form();
    f.ProgressBar1.SetPosition(1);
    f.Image4.SetLeft(200);
    f.Image2.SetLeft(140);  // front 216 lies in the strike zone 210..280
    struct Seen {
        QString text, title, button;
        QMessageBox::Icon icon = QMessageBox::Information;
        int buttons = 0;
        bool defaultAndEscape = false, modal = false, centred = false;
        int figureAfterKey = 0, monsterWhenShown = 0, monsterLater = 0;
    } seen;
    WhenModalShows([&](QMessageBox& box) {
        seen.text = box.text();
        seen.title = box.windowTitle();
        seen.icon = box.icon();
        seen.buttons = int(box.buttons().size());
        seen.button = box.buttons().value(0) ? box.buttons()[0]->text() : QString();
        seen.defaultAndEscape = box.defaultButton() == box.buttons().value(0) &&
                                box.escapeButton() == box.buttons().value(0);
        seen.modal = box.isModal() && box.windowModality() == Qt::ApplicationModal;
        seen.centred = box.findChild<QDialogButtonBox*>() != nullptr &&
                       box.findChild<QDialogButtonBox*>()->centerButtons();
        seen.monsterWhenShown = f.Image4.Left();
        // Keys from the window system meant for the main window do not reach the rules now.
        QTest::keyClick(w->windowHandle(), Qt::Key_Right);
        seen.figureAfterKey = f.Image2.Left();
        // The patrol walks on under the box.
        (void)QTest::qWaitFor([&] { return f.Image4.Left() <= seen.monsterWhenShown - 10; }, 3000);
        seen.monsterLater = f.Image4.Left();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    QTest::keyClick(w.get(), Qt::Key_A);
    QCOMPARE(seen.text, QStringLiteral("-------------Verloren-----------"));
    QCOMPARE(seen.title, QStringLiteral("monsterjagd"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, 1);
    QCOMPARE(seen.button, QStringLiteral("OK"));
    QVERIFY(seen.defaultAndEscape);
    QVERIFY(seen.modal);
    QVERIFY(seen.centred);
    QCOMPARE(seen.figureAfterKey, 140);
    QVERIFY(seen.monsterWhenShown <= 200);  // a tick may come before the box is up
    QVERIFY(seen.monsterLater <= seen.monsterWhenShown - 10);
    QCOMPARE(f.ProgressBar1.Position(), 0);
    QVERIFY(!w->isVisible());  // the rules closed the window after the message
}

void ShellTest::lostBoxKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("dismisses");
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << true;
    QTest::newRow("space") << int(Qt::Key_Space) << none << true;
    QTest::newRow("Shift+space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << none << false;
    for (const auto& [name, mod] : {std::pair{"Shift", Qt::ShiftModifier},
                                    std::pair{"Ctrl", Qt::ControlModifier},
                                    std::pair{"Alt", Qt::AltModifier}}) {
        QTest::addRow("%s+Return", name) << int(Qt::Key_Return) << Qt::KeyboardModifiers(mod) << false;
        QTest::addRow("%s+keypad Enter", name) << int(Qt::Key_Enter) << (mod | keypad) << false;
        QTest::addRow("%s+Esc", name) << int(Qt::Key_Escape) << Qt::KeyboardModifiers(mod) << false;
    }
}

// Real key events through the box's window, so they take the way the window system's do:
// to the focused OK button first, then to the box.
void ShellTest::lostBoxKeys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, dismisses);
    auto box = MakeLostBox(QStringLiteral("monsterjagd"), QStringLiteral("-------------Verloren-----------"));
    QSignalSpy finished(box.get(), &QDialog::finished);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    QTest::keyClick(box->windowHandle(), Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
    QCOMPARE(!box->isVisible(), dismisses);
    QCOMPARE(finished.size(), dismisses ? 1 : 0);
    if (!dismisses) {
        // Still there and still answering: plain Enter dismisses it now.
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        QVERIFY(!box->isVisible());
    }
}

void ShellTest::errorBoxFromAFailingTimerThenPlayGoesOn() {
    auto timers = std::make_unique<FailingTimers>();
    FailingTimers* port = timers.get();
    auto w = Open(std::move(timers));
    port->fail = true;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModalShows([&](QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        icon = box.icon();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    QTest::keyClick(w.get(), Qt::Key_Space);
    QCOMPARE(text, QStringLiteral("Nicht genügend Timer verfügbar."));
    QCOMPARE(title, QStringLiteral("monsterjagd"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(w->Form().Timer1.Stuck());
    QCOMPARE(w->Form().Image3.Width(), 13);  // the handler ended before widening the beam
    QVERIFY(w->isVisible());
    QTest::keyClick(w.get(), Qt::Key_Right);
    QCOMPARE(w->Form().Image2.Left(), 20);
}

void ShellTest::altF4ClosesAfterTheRulesRan() {
    auto w = Open();
    KeyLog log;
    Spy(*w, log);
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(w.get(), &alt);
    QVERIFY(w->isVisible());
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(w.get(), &f4);
    QCOMPARE(log.codes, (std::vector<Word>{18, 115}));
    QVERIFY(!w->isVisible());
}

void ShellTest::builtInPicturesAreTheBitmaps_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("keyed");
    // The build stores the figure and the monster keyed and nothing else of them; the
    // flame keyed is worked out at run time.
    QTest::newRow("background") << QStringLiteral("background.bmp") << false;
    QTest::newRow("flame") << QStringLiteral("flame.bmp") << false;
    QTest::newRow("flame keyed") << QStringLiteral("flame.bmp") << true;
    QTest::newRow("figure keyed") << QStringLiteral("figure.bmp") << true;
    QTest::newRow("monster keyed") << QStringLiteral("monster.bmp") << true;
}

void ShellTest::builtInPicturesAreTheBitmaps() {
    QFETCH(QString, file);
    QFETCH(bool, keyed);
    const QImage bitmap(QStringLiteral(":/") + file);
    QVERIFY(!bitmap.isNull());
    const QImage expected = keyed ? KeyedOnBottomLeft(bitmap)
                                  : bitmap.convertToFormat(QImage::Format_RGB32);
    const PictureStrips stored = StoredPicture(file.toStdString(), keyed);
    QCOMPARE(stored.Size(), bitmap.size());
    QCOMPARE(stored.Whole().convertToFormat(expected.format()), expected);

    // Drawn part by part, as the window repaints it: every strip lands where it belongs.
    QImage drawn(bitmap.size() + QSize(20, 10), QImage::Format_RGB32);
    drawn.fill(Qt::magenta);
    QPainter painter(&drawn);
    const QRect source(QPoint(0, 0), bitmap.size() - QSize(1, 2));
    for (int x = 0; x < drawn.width(); x += 50) {
        stored.Draw(painter, QPoint(7, 3), source, QRect(x, 0, 50, drawn.height()));
    }
    painter.end();
    QImage reference(drawn.size(), QImage::Format_RGB32);
    reference.fill(Qt::magenta);
    QPainter(&reference).drawImage(QPoint(7, 3), expected, source);
    QCOMPARE(drawn, reference);
    QVERIFY(StoredPicture("nothing.bmp", keyed).IsNull());
}

void ShellTest::startSceneIsDrawnAsStored() {
    auto w = Open();
    w->Form().Timer2.SetEnabled(false);  // keep the monster where it stands
    const QImage frame = Frame(*w);
    const QImage background = Picture("background.bmp");
    const QImage figure = Picture("figure.bmp");
    const QImage flame = Picture("flame.bmp");
    const QImage monster = Picture("monster.bmp");
    const TForm1& f = w->Form();
    // The background where nothing covers it.
    for (QPoint p : {QPoint(5, 5), QPoint(300, 100), QPoint(640, 20), QPoint(660, 560)}) {
        const QPoint at = p + QPoint(f.Image1.Left(), f.Image1.Top());
        QCOMPARE(frame.pixel(at), background.pixel(p));
    }
    // The 13 x 9 flame piece at (67, 344), over the gun.
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 13; ++x) {
            QCOMPARE(frame.pixel(67 + x, 344 + y), flame.pixel(x, y));
        }
    }
    // The white of both transparent pictures shows what lies beneath; the rest is drawn.
    const QRgb white = qRgb(255, 255, 255);
    auto beneath = [&](QPoint client) {
        const QPoint inBg = client - QPoint(f.Image1.Left(), f.Image1.Top());
        return QRect(QPoint(0, 0), background.size()).contains(inBg)
                   ? background.pixel(inBg)
                   : w->Client()->palette().color(QPalette::Window).rgb();
    };
    int keyed = 0;
    for (const auto& [img, origin] : {std::pair{&figure, QPoint(f.Image2.Left(), f.Image2.Top())},
                                      std::pair{&monster, QPoint(f.Image4.Left(), f.Image4.Top())}}) {
        for (int y = 0; y < img->height(); y += 3) {
            for (int x = 0; x < img->width(); x += 3) {
                const QPoint at = origin + QPoint(x, y);
                if (img == &figure && QRect(67, 344, 13, 9).contains(at)) {
                    continue;  // the flame piece lies above the figure
                }
                if (img->pixel(x, y) == white) {
                    QCOMPARE(frame.pixel(at), beneath(at));
                    ++keyed;
                } else {
                    QCOMPARE(frame.pixel(at), img->pixel(x, y));
                }
            }
        }
    }
    QVERIFY(keyed > 0);
}

void ShellTest::beamShowsWhileFiringAndIsGoneAfter() {
    auto w = Open();
    TForm1& f = w->Form();
    f.Timer2.SetEnabled(false);
    QTest::keyClick(w.get(), Qt::Key_Space);
    const QImage flame = Picture("flame.bmp");
    QImage frame = Frame(*w);
    QCOMPARE(f.Image3.BoundsRect(), (TRect{80, 340, 70, 9}));
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 70; ++x) {
            QCOMPARE(frame.pixel(80 + x, 340 + y), flame.pixel(x, y));
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.Image3.Width(), 0, 2000);
    frame = Frame(*w);
    const QImage background = Picture("background.bmp");
    // Past the figure's muzzle the strip shows the road again.
    for (int x = 10; x < 70; x += 7) {
        QCOMPARE(frame.pixel(80 + x, 344), background.pixel(80 + x - 40, 344 - 48));
    }
}

void ShellTest::gaugesAreDrawnAboveThePictures() {
    auto w = Open();
    TForm1& f = w->Form();
    f.Timer2.SetEnabled(false);
    f.Image4.SetBounds({20, 0, 116, 184});  // the monster under the lives and ammunition gauges
    f.Image2.SetTop(0);
    const QImage frame = Frame(*w);
    for (const TProgressBar* bar : {&f.ProgressBar1, &f.ProgressBar2}) {
        const QImage gauge = w->Gauge(*bar)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Inside the frame: the style rounds the corners, which show what lies beneath.
        const QRect inner = QRect(0, 0, bar->Width(), bar->Height()).adjusted(2, 2, -2, -2);
        QCOMPARE(frame.copy(inner.translated(bar->Left(), bar->Top())), gauge.copy(inner));
    }
    QCOMPARE(w->Gauge(f.ProgressBar1)->value(), 4);
    QVERIFY(!w->Gauge(f.ProgressBar1)->isTextVisible());
    QCOMPARE(w->Gauge(f.ProgressBar1)->focusPolicy(), Qt::NoFocus);
}

void ShellTest::bothBarsShowAtStartAndRangesFollowTheElements() {
    auto w = Open();
    TForm1& f = w->Form();
    QVERIFY(w->HorizontalBar()->isVisible());
    QVERIFY(w->VerticalBar()->isVisible());
    QCOMPARE(w->Scroll().Horizontal.Range, 1001);
    QCOMPARE(w->Scroll().Vertical.Range, 697);
    QCOMPARE(w->HorizontalBar()->singleStep(), 8);
    QVERIFY(!w->HorizontalBar()->hasTracking() && !w->VerticalBar()->hasTracking());
    QCOMPARE(w->HorizontalBar()->pageStep(), w->Client()->width());
    QCOMPARE(w->VerticalBar()->maximum(), 697 - w->Client()->height());
    QVERIFY(w->Client()->height() < f.Label3.Top());  // the score row is out of sight
    // The figure walks right until its right edge passes the score gauge's, with the
    // monster out of its way.
    f.Timer2.SetEnabled(false);
    f.Image4.SetLeft(-500);
    for (int i = 0; i < 92; ++i) {
        QTest::keyClick(w.get(), Qt::Key_Right);
    }
    QCOMPARE(f.Image2.Left() + f.Image2.Width(), 10 + 920 + 76);
    // The beam pinned to the muzzle reaches furthest: 930 + 70 + 13.
    QCOMPARE(w->Scroll().Horizontal.Range, 1013);
    QCOMPARE(w->HorizontalBar()->maximum(), 1013 - w->Client()->width());
    // A window large enough for everything shows no bars.
    w->resize(1200, 900);
    QVERIFY(!w->HorizontalBar()->isVisible());
    QVERIFY(!w->VerticalBar()->isVisible());
    QCOMPARE(w->Client()->size(), QSize(1200, 900));
}

void ShellTest::scrollingMovesEveryElement() {
    auto w = Open();
    TForm1& f = w->Form();
    f.Timer2.SetEnabled(false);
    std::vector<TRect> before;
    for (const TElement* e : f.Controls()) {
        before.push_back(e->BoundsRect());
    }
    w->VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    w->HorizontalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int dx = w->ScrollPosition().x();
    QCOMPARE(w->ScrollPosition().y(), 8);
    QVERIFY(dx > 0 && dx <= w->HorizontalBar()->maximum());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const TRect& was = before[i];
        QCOMPARE(f.Controls()[i]->BoundsRect(), (TRect{was.Left - dx, was.Top - 8, was.Width, was.Height}));
    }
    QCOMPARE(w->Gauge(f.ProgressBar2)->geometry(), QRect(264 - dx, 16 - 8, 150, 17));
    // Scrolling never goes past the range, and back to 0 restores the stored layout.
    w->ScrollTo(100000, -5);
    QCOMPARE(w->ScrollPosition(), QPoint(w->HorizontalBar()->maximum(), 0));
    QCOMPARE(w->HorizontalBar()->value(), w->HorizontalBar()->maximum());
    QCOMPARE(w->VerticalBar()->value(), 0);
    w->ScrollTo(0, 0);
    QCOMPARE(f.Image4.BoundsRect(), before[6]);
    // A window grown past the content takes the scroll back: the content returns to place.
    w->ScrollTo(40, 30);
    w->resize(1200, 900);
    QCOMPARE(w->ScrollPosition(), QPoint(0, 0));
    QCOMPARE(w->HorizontalBar()->value(), 0);
    QCOMPARE(f.Image4.BoundsRect(), before[6]);
    w->resize(727, 637);
    // The rules' fixed coordinates stay put: a hit still resets the monster to 700.
    w->ScrollTo(3, 0);
    f.Image2.SetLeft(280);  // firing: tip 420 in the zone 410..480
    f.Image4.SetLeft(400);
    QTest::keyClick(w.get(), Qt::Key_Space);
    QCOMPARE(f.Image4.Left(), 700);
}

void ShellTest::windowAndFont() {
    auto w = Open();
    QCOMPARE(w->windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(w->windowIconText(), QStringLiteral("monsterjagd"));
    // The stored bounds are the outer ones, frame included.
    QCOMPARE(w->frameGeometry(), QRect(185, 113, 731, 641));
    if (qRound(w->screen()->logicalDotsPerInch()) == 96) {
        // The fallback font must keep the stored line height, or the layout would be rescaled.
        QCOMPARE(QFontMetrics(w->SceneFont()).height(), 13);
        QCOMPARE(w->Form().Label1.Height(), 13);
    }
    const QFontMetrics m(w->SceneFont());
    QCOMPARE(w->Form().Label2.Width(), m.horizontalAdvance(QStringLiteral("Munition")));
    QCOMPARE(w->Client()->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Window));
}

// Run once as stored and once with QT_FONT_DPI=120 (a second CTest entry).
void ShellTest::layoutFollowsScreenDensity() {
    auto w = Open();
    const TForm1& f = w->Form();
    const int dpi = qRound(w->screen()->logicalDotsPerInch());
    QCOMPARE(w->SceneFont().pixelSize(), qRound(11.0 * dpi / 96));
    const int h = QFontMetrics(w->SceneFont()).height();
    const bool rescaled = dpi != 96 && h != 13;
    auto expect = [&](TRect stored) { return rescaled ? ScaleBounds(stored, h, 13) : stored; };
    QCOMPARE(f.Image1.BoundsRect(), expect({40, 48, 957, 612}));
    QCOMPARE(f.Image3.BoundsRect(), expect({67, 344, 13, 9}));
    QCOMPARE(f.Image4.BoundsRect(), expect({440, 120, 116, 184}));
    QCOMPARE(f.ProgressBar3.BoundsRect(), expect({96, 680, 905, 17}));
    QCOMPARE(w->Gauge(f.ProgressBar3)->geometry(), QRect(expect({96, 680, 905, 17}).Left,
                                                         expect({96, 680, 905, 17}).Top,
                                                         expect({96, 680, 905, 17}).Width, 
                                                         expect({96, 680, 905, 17}).Height));
    QCOMPARE(w->frameGeometry().size(), QSize(731, 641));  // the window's outer size stays
    // The rules' distances do not scale: one step right is still 10 pixels.
    const int left = f.Image2.Left();
    w->Form().Timer2.SetEnabled(false);
    QTest::keyClick(w.get(), Qt::Key_Right);
    QCOMPARE(f.Image2.Left(), left + 10);
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        QVERIFY2(rescaled, "the forced density should rescale the layout");
    }
}

void ShellTest::scaleBoundsRoundsEachEdge_data() {
    QTest::addColumn<TRect>("in");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<TRect>("out");
    QTest::newRow("identity") << TRect{10, 320, 76, 121} << 13 << 13 << TRect{10, 320, 76, 121};
    QTest::newRow("16/13") << TRect{10, 320, 76, 121} << 16 << 13 << TRect{12, 394, 94, 149};
    QTest::newRow("edges, not sizes") << TRect{1, 1, 1, 1} << 3 << 2 << TRect{2, 2, 1, 1};
    QTest::newRow("negative") << TRect{-13, -26, 13, 13} << 16 << 13 << TRect{-16, -32, 16, 16};
}

void ShellTest::scaleBoundsRoundsEachEdge() {
    QFETCH(TRect, in);
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(TRect, out);
    QCOMPARE(ScaleBounds(in, num, den), out);
}

int main(int argc, char** argv) {
    KeepPixelsUnscaled();  // as the game does before its application object exists
    QApplication app(argc, argv);
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "shell_test.moc"
