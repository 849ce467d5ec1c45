#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <utility>
#include <vector>

#include "shell/qt/app.h"
#include "shell/qt/boxes.h"
#include "shell/qt/keyed_image.h"
#include "shell/qt/keys.h"
#include "shell/qt/main_window.h"
#include "shell/qt/pictures.h"
#include "shell/stored_layout.h"

using namespace mj;
using namespace mj::qt;

Q_DECLARE_METATYPE(mj::TShiftState)

namespace QTest {
template <>
inline char* toString(const mj::TShiftState& s) {
    return qstrdup(QString::asprintf("{Shift %d, Ctrl %d, Alt %d}", s.Shift, s.Ctrl, s.Alt)
                       .toUtf8()
                       .constData());
}
template <>
inline char* toString(const mj::TRect& r) {
    return qstrdup(
        QString::asprintf("(%d,%d %dx%d)", r.Left, r.Top, r.Width, r.Height).toUtf8().constData());
}
} // namespace QTest

namespace {

struct KeyLog {
    std::vector<Word> codes;
    std::vector<TShiftState> shifts;
};

// Records what reaches the rules, then lets the rules run as wired.
void Spy(MainWindow& w, KeyLog& log) {
    TKeyEvent rules = w.Form().OnKeyDown;
    w.Form().OnKeyDown = [&log, rules](TObject* sender, Word key, TShiftState shift) {
        log.codes.push_back(key);
        log.shifts.push_back(shift);
        return rules(sender, key, shift);
    };
}

std::unique_ptr<MainWindow> Open() {
    auto w = std::make_unique<MainWindow>(LoadStoredLayout(), "monsterjagd");
    w->show();
    w->activateWindow();
    return w;
}

// Runs `act` once the next modal box is up (with this icon, when given) and on top, so the
// test can look at it and dismiss it. The watch goes with `owner`, so one a failed test
// left behind watches no later test's boxes.
void WhenModalShows(QObject& owner, std::function<void(QMessageBox&)> act,
                    std::optional<QMessageBox::Icon> icon = std::nullopt) {
    auto* poll = new QTimer(&owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act, icon] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && (!icon || box->icon() == *icon)) {
            poll->stop();
            poll->deleteLater();
            act(*box);
        }
    });
    poll->start();
}

QImage Picture(const char* name) {
    return QImage(QStringLiteral(MJ_ASSETS_DIR "/") + QLatin1String(name))
        .convertToFormat(QImage::Format_RGB32);
}

QImage Frame(MainWindow& w) {
    return w.Client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void keysReachTheRules_data();
    void keysReachTheRules();
    void autoRepeatsEachReachTheRules();
    void noKeyScrolls();
    void lostMessageWithTicksRunningUnderIt();
    void lostBoxKeys_data();
    void lostBoxKeys();
    void lostBoxIsCentredOnTheScreenNotOnItsWindow();
    void closeUnderABoxBringsItForward_data();
    void closeUnderABoxBringsItForward();
    void errorBoxOverTheLostMessageHoldsEverythingBack();
    void timersAskTheWindowSystemForTheirPeriods();
    void altF4ClosesAfterTheRulesRan();
    void builtInPicturesAreTheBitmaps_data();
    void builtInPicturesAreTheBitmaps();
    void startSceneIsDrawnAsStored();
    void beamShowsWhileFiringAndIsGoneAfter();
    void gaugesAreDrawnAboveThePictures();
    void bothBarsShowAtStartAndRangesFollowTheElements();
    void scrollingMovesEveryElement();
    void scrollBarsSitAtTheEdges_data();
    void scrollBarsSitAtTheEdges();
    void windowAndFont();
    void namesTheDesktopReads();
    void layoutFollowsScreenDensity();
};

void ShellTest::keysReachTheRules_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code"); // -1: never reaches the rules
    QTest::addColumn<TShiftState>("held");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    const TShiftState plain{false, false, false};
    const TShiftState withShift{true, false, false};
    const TShiftState withCtrl{false, true, false};
    const TShiftState withAlt{false, false, true};
    QTest::newRow("left") << int(Qt::Key_Left) << none << 37 << plain;
    QTest::newRow("up") << int(Qt::Key_Up) << none << 38 << plain;
    QTest::newRow("right") << int(Qt::Key_Right) << none << 39 << plain;
    QTest::newRow("down") << int(Qt::Key_Down) << none << 40 << plain;
    QTest::newRow("space") << int(Qt::Key_Space) << none << 32 << plain;
    QTest::newRow("letter") << int(Qt::Key_Q) << none << int('Q') << plain;
    QTest::newRow("shifted letter") << int(Qt::Key_Q) << shift << int('Q') << withShift;
    QTest::newRow("ctrl right") << int(Qt::Key_Right) << ctrl << 39 << withCtrl;
    QTest::newRow("alt space") << int(Qt::Key_Space) << alt << 32 << withAlt;
    QTest::newRow("ctrl alt shift left")
        << int(Qt::Key_Left) << (ctrl | alt | shift) << 37 << TShiftState{true, true, true};
    QTest::newRow("digit") << int(Qt::Key_7) << none << int('7') << plain;
    QTest::newRow("percent is the 5 key, not left")
        << int(Qt::Key_Percent) << shift << int('5') << withShift;
    QTest::newRow("apostrophe is not right") << int(Qt::Key_Apostrophe) << none << 0xDE << plain;
    QTest::newRow("paren is not down") << int(Qt::Key_ParenLeft) << shift << int('9') << withShift;
    // A modifier key's own press is held with itself, though Qt leaves its bit out.
    QTest::newRow("alt") << int(Qt::Key_Alt) << alt << 18 << withAlt;
    QTest::newRow("alt, its bit left out") << int(Qt::Key_Alt) << none << 18 << withAlt;
    QTest::newRow("ctrl, its bit left out") << int(Qt::Key_Control) << none << 17 << withCtrl;
    QTest::newRow("shift, its bit left out") << int(Qt::Key_Shift) << none << 16 << withShift;
    QTest::newRow("f4") << int(Qt::Key_F4) << none << 115 << plain;
    QTest::newRow("f10") << int(Qt::Key_F10) << none << 121 << plain;
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << 27 << plain;
    QTest::newRow("keypad left without numlock")
        << int(Qt::Key_Left) << int(Qt::KeypadModifier) << 37 << plain;
    QTest::newRow("keypad 8 with numlock")
        << int(Qt::Key_8) << int(Qt::KeypadModifier) << 0x68 << plain;
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << -1 << plain;
    QTest::newRow("shift tab") << int(Qt::Key_Backtab) << shift << -1 << withShift;
    QTest::newRow("ctrl tab") << int(Qt::Key_Tab) << ctrl << 9 << withCtrl;
    QTest::newRow("alt tab") << int(Qt::Key_Tab) << alt << 9 << withAlt;
    QTest::newRow("unknown key") << int(Qt::Key_LaunchMail) << none << 0xFF << plain;
}

void ShellTest::keysReachTheRules() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QFETCH(TShiftState, held);
    auto w = Open();
    KeyLog log;
    Spy(*w, log);
    const TRect beamBefore = w->Form().Image3.BoundsRect();
    const QWidget* focusBefore = QApplication::focusWidget();
    // One event, as the window system delivers it: the modifier keys' own key-downs are
    // separate events.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(w.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(w.get(), &release);
    QCOMPARE(QApplication::focusWidget(), focusBefore); // no key moves the focus
    if (code < 0) {
        QVERIFY(log.codes.empty());
        QVERIFY(w->Form().Image3.BoundsRect() == beamBefore); // not even pinned
        return;
    }
    QCOMPARE(log.codes.size(), size_t(1));
    QCOMPARE(int(log.codes[0]), code);
    QCOMPARE(log.shifts[0], held);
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
    f.Image2.SetLeft(140); // front 216 lies in the strike zone 210..280
    struct Seen {
        QString text, title, button;
        QMessageBox::Icon icon = QMessageBox::Information;
        int buttons = 0;
        bool defaultAndEscape = false, modal = false, centred = false;
        QRect frame, screen;
        int figureAfterKey = 0, monsterWhenShown = 0, monsterLater = 0;
    } seen;
    WhenModalShows(*w, [&](QMessageBox& box) {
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
        seen.frame = box.frameGeometry();
        seen.screen = box.screen()->geometry();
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
    // The box in the middle of the screen, to the pixel that halving may round away.
    const QPoint offCentre = seen.frame.center() - seen.screen.center();
    QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(seen.frame.x())
                            .arg(seen.frame.y())
                            .arg(seen.frame.width())
                            .arg(seen.frame.height())
                            .arg(seen.screen.width())
                            .arg(seen.screen.height())));
    QCOMPARE(seen.figureAfterKey, 140);
    QVERIFY(seen.monsterWhenShown <= 200); // a tick may come before the box is up
    QVERIFY(seen.monsterLater <= seen.monsterWhenShown - 10);
    QCOMPARE(f.ProgressBar1.Position(), 0);
    QVERIFY(!w->isVisible()); // the rules closed the window after the message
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
    QTest::newRow("Shift+space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << none << false;
    for (const auto& [name, mod] :
         {std::pair{"Shift", Qt::ShiftModifier}, std::pair{"Ctrl", Qt::ControlModifier},
          std::pair{"Alt", Qt::AltModifier}}) {
        QTest::addRow("%s+Return", name)
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(mod) << false;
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
    auto box = MakeBox(LostBox("monsterjagd", "-------------Verloren-----------"));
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

// A box that belongs to the main window would be put over it by Qt; the lost box goes to
// the middle of the screen all the same.
void ShellTest::lostBoxIsCentredOnTheScreenNotOnItsWindow() {
    auto w = Open();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto box = MakeBox(LostBox("monsterjagd", "-------------Verloren-----------"));
    box->setParent(w.get(), box->windowFlags());
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QRect screen = box->screen()->geometry();
    const QRect frame = box->frameGeometry();
    // Else the window's middle and the screen's could not be told apart.
    QVERIFY((w->frameGeometry().center() - screen.center()).manhattanLength() > 50);
    const QPoint offCentre = frame.center() - screen.center();
    QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    box->accept();
}

namespace {

// One life left and the figure's front in the monster's strike zone: the next key loses.
void OneKeyFromLosing(TForm1& f) {
    f.Timer2.SetEnabled(false);
    f.Image4.SetLeft(200);
    f.Image2.SetLeft(140);
    f.ProgressBar1.SetPosition(1);
}

// The patrol's next tick raises, which brings the error box over whatever shows; the
// patrol goes on from the tick after.
void NextTickRaises(TForm1& f) {
    f.Timer2.OnTimer = [patrol = f.Timer2.OnTimer, raised = false]() mutable {
        if (!std::exchange(raised, true)) {
            throw ELayoutError("the patrol lost its way");
        }
        patrol();
    };
    f.Timer2.SetEnabled(true);
}

enum class CloseBy { Close, CloseEvent };

// The player's close request, as the window system hands it in; whether it closed.
bool RequestClose(QWidget& w, CloseBy how) {
    if (how == CloseBy::Close) {
        return w.close();
    }
    QCloseEvent request;
    QApplication::sendEvent(&w, &request);
    return request.isAccepted();
}

} // namespace

Q_DECLARE_METATYPE(CloseBy)

void ShellTest::closeUnderABoxBringsItForward_data() {
    QTest::addColumn<bool>("lost");
    QTest::addColumn<CloseBy>("how");
    for (const auto& [box, lost] :
         {std::pair{"lost message", true}, std::pair{"error box", false}}) {
        QTest::addRow("%s, close()", box) << lost << CloseBy::Close;
        QTest::addRow("%s, a close event", box) << lost << CloseBy::CloseEvent;
    }
}

// The player's close request under a box: nothing closes, and the box comes forward over
// the window the player reached for. Once the lost message is dismissed the rules go on to
// their own close; once the error box is, play goes on.
void ShellTest::closeUnderABoxBringsItForward() {
    QFETCH(bool, lost);
    QFETCH(CloseBy, how);
    auto w = Open();
    TForm1& f = w->Form();
    OneKeyFromLosing(f);
    bool done = false;
    bool closedUnderBox = true;
    bool windowStayed = false;
    bool boxStayed = false;
    bool windowActive = false;
    bool boxForward = false;
    WhenModalShows(*w, [&](QMessageBox& box) {
        // The player reaches for the main window first.
        w->activateWindow();
        windowActive = QTest::qWaitFor([&] { return QApplication::activeWindow() == w.get(); });
        closedUnderBox = RequestClose(*w, how);
        windowStayed = w->isVisible();
        boxStayed = box.isVisible();
        boxForward = QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; });
        QTest::keyClick(&box, Qt::Key_Return);
        done = true;
    });
    if (lost) {
        QTest::keyClick(w.get(), Qt::Key_A);
    } else {
        NextTickRaises(f);
        QVERIFY(QTest::qWaitFor([&] { return done; }));
    }
    QVERIFY(done);
    QVERIFY(windowActive);
    QVERIFY(!closedUnderBox);
    QVERIFY(windowStayed);
    QVERIFY(boxStayed);
    QVERIFY(boxForward);
    QCOMPARE(w->isVisible(), !lost);
}

// A tick under the lost message raises: its error box comes over the lost message, in a
// modal loop inside the lost message's. Keys and the close stay held back until both are
// gone, and the lost message still ends the game. Keys come both from the window system
// and sent to the main window itself, which carries out what the scene makes of them.
void ShellTest::errorBoxOverTheLostMessageHoldsEverythingBack() {
    auto w = Open();
    TForm1& f = w->Form();
    OneKeyFromLosing(f);
    KeyLog log;
    Spy(*w, log);
    // Any key that reached the rules now would lose again: a box over `top` is dismissed
    // as it comes, so that the test fails rather than waits for ever.
    const auto keysAndCloseHeldBack = [&](QMessageBox& top) {
        bool another = false;
        QTimer guard;
        guard.setInterval(20);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box != &top) {
                another = true;
                box->defaultButton()->click();
            }
        });
        guard.start();
        const int figure = f.Image2.Left();
        QTest::keyClick(w->windowHandle(), Qt::Key_Right);
        QTest::keyClick(w.get(), Qt::Key_Right);
        QTest::keyClick(w.get(), Qt::Key_A);
        QTest::keyClick(w.get(), Qt::Key_Tab);
        return !another && f.Image2.Left() == figure && !w->close() && w->isVisible();
    };
    int step = 0;
    bool heldUnderBoth = false;
    bool heldUnderTheLostMessage = false;
    bool errorBoxDismissedFromTheWindow = false;
    WhenModalShows(*w, [&](QMessageBox& message) {
        step = 1;
        WhenModalShows(
            *w,
            [&](QMessageBox& error) {
                step = 2;
                heldUnderBoth = keysAndCloseHeldBack(error) && error.isVisible();
                WhenModalShows(
                    *w,
                    [&](QMessageBox& again) {
                        step = 3;
                        heldUnderTheLostMessage = keysAndCloseHeldBack(again);
                        QTest::keyClick(&again, Qt::Key_Return);
                    },
                    QMessageBox::NoIcon);
                // Enter sent to the main window dismisses the box on top.
                QTest::keyClick(w.get(), Qt::Key_Return);
                errorBoxDismissedFromTheWindow = !error.isVisible();
                if (!errorBoxDismissedFromTheWindow) {
                    QTest::keyClick(&error, Qt::Key_Return);
                }
            },
            QMessageBox::Critical);
        NextTickRaises(f);
        // Should no error box come, the test fails rather than waits for ever.
        QTimer::singleShot(5000, &message, [&] {
            if (step < 2) {
                QTest::keyClick(&message, Qt::Key_Return);
            }
        });
    });
    QTest::keyClick(w.get(), Qt::Key_A);
    QCOMPARE(step, 3);
    QVERIFY(heldUnderBoth);
    QVERIFY(errorBoxDismissedFromTheWindow);
    QVERIFY(heldUnderTheLostMessage);
    QCOMPARE(log.codes, std::vector<Word>{Word('A')});
    QCOMPARE(f.ProgressBar1.Position(), 0);
    QVERIFY(!w->isVisible()); // the rules closed the window after the message
}

namespace {

// The timers the window system holds for `owner`, as it was asked for them.
QStringList TimersHeldFor(QObject* owner) {
    QStringList held;
    for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(owner)) {
        held << QStringLiteral("%1 ms %2")
                    .arg(t.interval)
                    .arg(t.timerType == Qt::PreciseTimer  ? QStringLiteral("precise")
                         : t.timerType == Qt::CoarseTimer ? QStringLiteral("coarse")
                                                          : QStringLiteral("very coarse"));
    }
    held.sort();
    return held;
}

} // namespace

// Each timer's own period, and a precise one: a coarse timer may fire 5% early or late,
// which a shot of 100 ms would show.
void ShellTest::timersAskTheWindowSystemForTheirPeriods() {
    auto w = Open();
    QObject* port = w.get();
    TForm1& f = w->Form();
    QCOMPARE(TimersHeldFor(port), QStringList{QStringLiteral("200 ms precise")});
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &space);
    QVERIFY(f.Timer1.Running());
    QCOMPARE(TimersHeldFor(port),
             (QStringList{QStringLiteral("100 ms precise"), QStringLiteral("200 ms precise")}));
    f.Timer2.SetEnabled(false);
    QCOMPARE(TimersHeldFor(port), QStringList{QStringLiteral("100 ms precise")});
    // The shot ends on its own tick and gives its timer back.
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer1.Enabled(), 2000);
    QCOMPARE(TimersHeldFor(port), QStringList{});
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
    const QImage bitmap(QStringLiteral(MJ_ASSETS_DIR "/") + file);
    QVERIFY(!bitmap.isNull());
    const QImage expected =
        keyed ? KeyedCopyOf(bitmap) : bitmap.convertToFormat(QImage::Format_RGB32);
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
    w->Form().Timer2.SetEnabled(false); // keep the monster where it stands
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
    for (const auto& [img, origin] :
         {std::pair{&figure, QPoint(f.Image2.Left(), f.Image2.Top())},
          std::pair{&monster, QPoint(f.Image4.Left(), f.Image4.Top())}}) {
        for (int y = 0; y < img->height(); y += 3) {
            for (int x = 0; x < img->width(); x += 3) {
                const QPoint at = origin + QPoint(x, y);
                if (img == &figure && QRect(67, 344, 13, 9).contains(at)) {
                    continue; // the flame piece lies above the figure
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

// A picture under a gauge: in what the window shows, the gauge's inside is the gauge at
// its value, whatever lies beneath.
void ShellTest::gaugesAreDrawnAboveThePictures() {
    auto w = Open();
    TForm1& f = w->Form();
    f.Timer2.SetEnabled(false);
    f.Image4.SetBounds({20, -34, 116, 184}); // the monster's face under the lives gauge
    f.Image2.SetBounds({300, -24, 76, 121}); // the figure's chest under the ammunition gauge
    f.ProgressBar2.SetPosition(6);
    const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    for (const auto& [bar, picture, image] :
         {std::tuple{&f.ProgressBar1, Picture("monster.bmp"), &f.Image4},
          std::tuple{&f.ProgressBar2, Picture("figure.bmp"), &f.Image2}}) {
        // The gauge on its own, as the style draws it at that value.
        QProgressBar alone;
        alone.setRange(bar->Min(), bar->Max());
        alone.setValue(bar->Position());
        alone.setTextVisible(false);
        alone.resize(bar->Width(), bar->Height());
        const QImage gauge = alone.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at(bar->Left(), bar->Top());
        const QPoint pictureAt(image->Left(), image->Top());
        // Inside the frame: the style rounds the corners, which show what lies beneath.
        const QRect inner = QRect(0, 0, bar->Width(), bar->Height()).adjusted(2, 2, -2, -2);
        int wrong = 0;
        int hidden = 0; // picture pixels the gauge covers, that differ from it
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            for (int x = inner.left(); x <= inner.right(); ++x) {
                wrong += shown.pixel(at + QPoint(x, y)) != gauge.pixel(x, y) ? 1 : 0;
                const QPoint p = at + QPoint(x, y) - pictureAt;
                if (picture.rect().contains(p) && picture.pixel(p) != white &&
                    picture.pixel(p) != gauge.pixel(x, y)) {
                    ++hidden;
                }
            }
        }
        QVERIFY2(hidden > inner.width() * inner.height() / 4,
                 "too little of the picture lies beneath");
        QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels of %2 are not the gauge's")
                                            .arg(wrong)
                                            .arg(QString::fromStdString(bar->Name()))));
        // Just below the gauge the picture shows again.
        const QPoint below = at + QPoint(bar->Width() / 2, bar->Height() + 1);
        QCOMPARE(shown.pixel(below), picture.pixel(below - pictureAt));
    }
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
    QVERIFY(w->Client()->height() < f.Label3.Top()); // the score row is out of sight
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
        QCOMPARE(f.Controls()[i]->BoundsRect(),
                 (TRect{was.Left - dx, was.Top - 8, was.Width, was.Height}));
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
    f.Image2.SetLeft(280); // firing: tip 420 in the zone 410..480
    f.Image4.SetLeft(400);
    QTest::keyClick(w.get(), Qt::Key_Space);
    QCOMPARE(f.Image4.Left(), 700);
}

namespace {

int BarThickness() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

} // namespace

// The stored content is 1001 x 697 (the score gauge's far edges). Each bar shows while
// its range exceeds what is left beside the other bar, so near those sizes one bar can
// show only because the other took its room.
void ShellTest::scrollBarsSitAtTheEdges_data() {
    QTest::addColumn<QSize>("size"); // the window's inside, bars included
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    const int b = BarThickness();
    QTest::newRow("small: both") << QSize(715, 602) << true << true;
    QTest::newRow("content fits exactly: none") << QSize(1001, 697) << false << false;
    QTest::newRow("room to spare: none") << QSize(1001 + b, 697 + b) << false << false;
    QTest::newRow("one row short: vertical, then horizontal for its room")
        << QSize(1001, 696) << true << true;
    QTest::newRow("one column short: horizontal, then vertical for its room")
        << QSize(1000, 697) << true << true;
    QTest::newRow("one row short, wide enough for the bar: vertical only")
        << QSize(1001 + b, 696) << false << true;
    QTest::newRow("one column short, high enough for the bar: horizontal only")
        << QSize(1000, 697 + b) << true << false;
    QTest::newRow("a column too few beside the vertical bar: both")
        << QSize(1001 + b - 1, 400) << true << true;
    QTest::newRow("a row too few above the horizontal bar: both")
        << QSize(500, 697 + b - 1) << true << true;
    QTest::newRow("wide and low: vertical only") << QSize(1300, 300) << false << true;
    QTest::newRow("narrow and high: horizontal only") << QSize(400, 900) << true << false;
}

void ShellTest::scrollBarsSitAtTheEdges() {
    QFETCH(QSize, size);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    const int b = BarThickness();
    QVERIFY(b > 0);
    auto w = Open();
    TForm1& f = w->Form();
    f.Timer2.SetEnabled(false);
    w->resize(size);
    QCOMPARE(w->size(), size);
    const int clientWidth = size.width() - (vertical ? b : 0);
    const int clientHeight = size.height() - (horizontal ? b : 0);
    QCOMPARE(w->HorizontalBar()->isVisible(), horizontal);
    QCOMPARE(w->VerticalBar()->isVisible(), vertical);
    QCOMPARE(w->Client()->geometry(), QRect(0, 0, clientWidth, clientHeight));
    // Along the bottom and the right edge, inside the window, and out of each other's way.
    if (horizontal) {
        QCOMPARE(w->HorizontalBar()->geometry(), QRect(0, size.height() - b, clientWidth, b));
    }
    if (vertical) {
        QCOMPARE(w->VerticalBar()->geometry(), QRect(size.width() - b, 0, b, clientHeight));
    }
    // Scrolled to their ends, the bars bring the score gauge's far edges to the client's.
    w->HorizontalBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    w->VerticalBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(f.ProgressBar3.Left() + f.ProgressBar3.Width(), horizontal ? clientWidth : 1001);
    QCOMPARE(f.ProgressBar3.Top() + f.ProgressBar3.Height(), vertical ? clientHeight : 697);
}

void ShellTest::windowAndFont() {
    auto w = Open();
    QCOMPARE(w->windowTitle(), QStringLiteral("Form1"));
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

// What a task bar and a minimised window read off the window on the X server: the
// program's title there, the caption in the title bar. Run under Xvfb (shell.x11).
void ShellTest::namesTheDesktopReads() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs an X server; the shell.x11 entry runs it under Xvfb");
    }
    auto w = Open();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const auto property = [&w](const QString& name) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                              QStringLiteral("-notype"), name});
        if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) {
            return QStringLiteral("xprop failed: ") +
                   QString::fromLocal8Bit(xprop.readAllStandardError());
        }
        return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    };
    QCOMPARE(property(QStringLiteral("_NET_WM_ICON_NAME")),
             QStringLiteral("_NET_WM_ICON_NAME = \"monsterjagd\""));
    QCOMPARE(property(QStringLiteral("_NET_WM_NAME")), QStringLiteral("_NET_WM_NAME = \"Form1\""));
}

// Run once as stored and once with QT_FONT_DPI=120 (a second CTest entry).
void ShellTest::layoutFollowsScreenDensity() {
    auto w = Open();
    const TForm1& f = w->Form();
    const int dpi = qRound(w->screen()->logicalDotsPerInch());
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        QCOMPARE(dpi, 120);
    }
    if (dpi != 96 && dpi != 120) {
        QSKIP("the expected bounds are written out for 96 and 120 dots per inch");
    }
    const bool dense = dpi == 120;
    // 11 pixels at 96 dots per inch, 13.75 rounded at 120.
    const int fontHeight = dense ? 14 : 11;
    QCOMPARE(w->SceneFont().pixelSize(), fontHeight);
    // With the fallback font a line is 13 pixels high at 11 and 16 at 14: the layout
    // scales by 16/13, each edge to the nearest pixel.
    QCOMPARE(QFontMetrics(w->SceneFont()).height(), dense ? 16 : 13);
    struct Expected {
        const TElement* element;
        TRect stored, at120;
    };
    const Expected elements[] = {
        {&f.Image1, {40, 48, 957, 612}, {49, 59, 1178, 753}},
        {&f.Image2, {10, 320, 76, 121}, {12, 394, 94, 149}},
        {&f.Image3, {67, 344, 13, 9}, {82, 423, 16, 11}},
        {&f.Image4, {440, 120, 116, 184}, {542, 148, 142, 226}},
        {&f.ProgressBar1, {40, 16, 41, 17}, {49, 20, 51, 21}},
        {&f.ProgressBar2, {264, 16, 150, 17}, {325, 20, 185, 21}},
        {&f.ProgressBar3, {96, 680, 905, 17}, {118, 837, 1114, 21}},
    };
    for (const Expected& e : elements) {
        const TRect want = dense ? e.at120 : e.stored;
        QCOMPARE(e.element->BoundsRect(), want);
        if (const auto* bar = dynamic_cast<const TProgressBar*>(e.element)) {
            QCOMPARE(w->Gauge(*bar)->geometry(),
                     QRect(want.Left, want.Top, want.Width, want.Height));
        }
    }
    // The labels stand where their edges scaled to, and size themselves to their text in
    // the font the window ends up with.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(fontHeight);
    const QFontMetrics text(font);
    struct Label {
        const TLabel* label;
        QString caption;
        QPoint stored, at120;
    };
    for (const Label& l : {Label{&f.Label1, QStringLiteral("Leben"), {40, 0}, {49, 0}},
                           Label{&f.Label2, QStringLiteral("Munition"), {264, 0}, {325, 0}},
                           Label{&f.Label3, QStringLiteral("Score"), {96, 664}, {118, 817}}}) {
        const QPoint at = dense ? l.at120 : l.stored;
        QCOMPARE(l.label->BoundsRect(),
                 (TRect{at.x(), at.y(), text.horizontalAdvance(l.caption), dense ? 16 : 13}));
    }
    QCOMPARE(w->frameGeometry().size(), QSize(731, 641)); // the window's outer size stays
    // The rules' distances do not scale: one step right is still 10 pixels.
    const int left = f.Image2.Left();
    w->Form().Timer2.SetEnabled(false);
    QTest::keyClick(w.get(), Qt::Key_Right);
    QCOMPARE(f.Image2.Left(), left + 10);
}

int main(int argc, char** argv) {
    KeepPixelsUnscaled(); // as the game does before its application object exists
    QApplication app(argc, argv);
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "window_test.moc"
