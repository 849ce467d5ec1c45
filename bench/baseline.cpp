// The floor any Qt program stands on here: a window of the game's size with one label and
// one 200 ms timer whose ticks do nothing. Measured exactly like the game, side by side.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "probe.h"

int main(int argc, char** argv) {
    const mjbench::Options options = mjbench::ParseOptions(argc, argv, "mj_bench_baseline");
    char* qtArgv[] = {argv[0], nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.resize(731, 641);
    QLabel label(QStringLiteral("Baseline"), &window);
    label.move(40, 0);

    std::vector<long long> ticks;
    QTimer timer;
    // The game's timers are precise ones; the floor should tick the same way.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(200);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (options.mode != mjbench::Mode::Timers) {
            return;
        }
        ticks.push_back(mjbench::NowNs());
        if (static_cast<int>(ticks.size()) > options.count) {
            QCoreApplication::quit();
        }
    });
    timer.start();

    mjbench::QuitAfterFirstPaint firstPaint;
    if (options.mode == mjbench::Mode::FirstPaint) {
        window.installEventFilter(&firstPaint);
    }
    window.show();

    mjbench::Report report;
    if (options.mode == mjbench::Mode::Keys) {
        mjbench::WaitUntilPainted(window);
        const auto ns = mjbench::TimeKeyDowns(window, options.count, [] {}, [] {});
        report.Add("key_ns", ns);
        report.Print();
        return 0;
    }
    const int rc = QApplication::exec();
    if (options.mode == mjbench::Mode::Timers) {
        report.Add("tick_ns", ticks);
        report.Print();
    }
    return rc;
}
