// The floor any Qt program stands on here: a window of the game's size with one label and
// one 200 ms timer whose ticks do nothing. Measured exactly like the game, side by side.

#include <memory>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "bench/probe.h"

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
    std::vector<long long> busy;
    std::vector<long long> wait;
    // Only while timing: its work at every sleep of the loop would weigh on the idle figures.
    std::unique_ptr<mjbench::LoopWatch> watch;
    if (options.mode == mjbench::Mode::Timers) {
        watch = std::make_unique<mjbench::LoopWatch>();
    }
    QTimer timer;
    // The game's timers are precise ones; the floor should tick the same way.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(200);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (options.mode != mjbench::Mode::Timers) {
            return;
        }
        ticks.push_back(mjbench::NowNs());
        busy.push_back(watch->BusyNs());
        wait.push_back(watch->WaitNs());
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
        const auto ns = mjbench::TimeKeyDowns(
            window, options.count, [] {}, [] {});
        report.Add("key_ns", ns);
        report.Print();
        return 0;
    }
    const int rc = QApplication::exec();
    if (options.mode == mjbench::Mode::Timers) {
        report.Add("tick_ns", ticks);
        report.Add("tick_busy_ns", busy);
        report.Add("tick_wait_ns", wait);
        report.Print();
    }
    return rc;
}
