// The game as shipped, started exactly as its main() starts it, with probes added from the
// outside only: event filters on its window, one of which notes when each tick arrives
// and hands it on, and key-downs sent the way the platform sends them. The
// game's own code runs unchanged and knows of none of this.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QRegion>
#include <QTimer>
#include <QTimerEvent>

#include "bench/probe.h"
#include "shell/qt/app.h"
#include "shell/qt/main_window.h"

namespace {

constexpr int PatrolInterval = 200;
constexpr int BeamInterval = 100;
// A shot every 530 ms: not a multiple of the patrol's period, so shots fall on every phase
// of it.
constexpr int ShotInterval = 530;

// Notes the time of every tick of the window's timers before the game sees it, then hands
// the tick on to the window itself, so it knows what the tick did.
class RecordingTimers final : public QObject {
public:
    mj::qt::MainWindow* window = nullptr;
    const mjbench::LoopWatch* watch = nullptr;
    std::vector<long long> patrolTicks;
    std::vector<long long> beamLifetimes;
    // For each tick and beam: the loop's own work and its wait for a CPU ahead of it.
    std::vector<long long> tickBusy, tickWait, beamBusy, beamWait;
    long long lastShot = 0; // 0 while no beam is out

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window || event->type() != QEvent::Timer) {
            return false;
        }
        const long long now = mjbench::NowNs();
        const long long busy = watch != nullptr ? watch->BusyNs() : 0;
        const long long wait = watch != nullptr ? watch->WaitNs() : 0;
        const int interval = IntervalOf(static_cast<QTimerEvent*>(event)->timerId());
        const int beamBefore = window->Form().Image3.Width();
        static_cast<QObject*>(window)->event(event);
        if (interval == PatrolInterval) {
            patrolTicks.push_back(now);
            tickBusy.push_back(busy);
            tickWait.push_back(wait);
        } else if (interval == BeamInterval && beamBefore > 0 &&
                   window->Form().Image3.Width() == 0 && lastShot != 0) {
            beamLifetimes.push_back(now - lastShot);
            beamBusy.push_back(busy);
            beamWait.push_back(wait);
            lastShot = 0;
        }
        return true;
    }

private:
    int IntervalOf(int id) const {
        for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(window)) {
            if (t.timerId == id) {
                return t.interval;
            }
        }
        return 0;
    }
};

QRect ToQRect(const mj::TRect& r) { return {r.Left, r.Top, r.Width, r.Height}; }

struct ElementState {
    mj::TRect bounds;
    int position = 0;
};

std::vector<ElementState> StateOf(mj::TForm1& form) {
    std::vector<ElementState> s;
    for (const mj::TElement* e : form.Controls()) {
        const auto* bar = dynamic_cast<const mj::TProgressBar*>(e);
        s.push_back({e->BoundsRect(), bar != nullptr ? bar->Position() : 0});
    }
    return s;
}

// The least the client area must repaint: what each changed element left and what it
// covers now, as far as it lies in sight.
long long MinimalArea(const std::vector<ElementState>& before,
                      const std::vector<ElementState>& after, const QRect& visible) {
    QRegion must;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].bounds == after[i].bounds && before[i].position == after[i].position) {
            continue;
        }
        must += ToQRect(before[i].bounds);
        must += ToQRect(after[i].bounds);
    }
    long long area = 0;
    for (const QRect& r : must.intersected(visible)) {
        area += static_cast<long long>(r.width()) * r.height();
    }
    return area;
}

int Run(const mjbench::Options& options, mj::qt::MainWindow& window, RecordingTimers& recorder) {
    mj::TForm1& form = window.Form();
    mjbench::Report report;

    if (options.mode == mjbench::Mode::Keys) {
        mjbench::WaitUntilPainted(*window.Client());
        mjbench::PaintMeter client;
        mjbench::PaintMeter frame;
        window.Client()->installEventFilter(&client);
        window.installEventFilter(&frame);
        std::vector<ElementState> before;
        std::vector<long long> painted;
        std::vector<long long> minimal;
        long long paintsSoFar = 0;
        long long areaSoFar = 0;
        std::vector<long long> paintsPerKey;
        const auto ns = mjbench::TimeKeyDowns(
            window, options.count, [&] { before = StateOf(form); },
            [&] {
                minimal.push_back(MinimalArea(before, StateOf(form), window.Client()->rect()));
                painted.push_back(client.Area() - areaSoFar);
                paintsPerKey.push_back(client.Paints() - paintsSoFar);
                areaSoFar = client.Area();
                paintsSoFar = client.Paints();
            });
        report.Add("key_ns", ns);
        report.Add("painted", painted);
        report.Add("minimal", minimal);
        report.Add("paints", paintsPerKey);
        report.Add("window_paints", frame.Paints());
        report.Print();
        return 0;
    }

    QTimer shooter;
    int shots = 0;
    std::unique_ptr<mjbench::LoopWatch> watch;
    if (options.mode == mjbench::Mode::Timers) {
        watch = std::make_unique<mjbench::LoopWatch>();
        recorder.watch = watch.get();
        shooter.setTimerType(Qt::PreciseTimer);
        shooter.setInterval(ShotInterval);
        QObject::connect(&shooter, &QTimer::timeout, [&] {
            // Only while the monster is far from the figure: a key-down next to it would cost
            // a life or halt the patrol, and the count would be of another game.
            if (shots < options.shots && recorder.lastShot == 0 && form.Image4.Left() > 150) {
                ++shots;
                recorder.lastShot = mjbench::NowNs();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
                QApplication::sendEvent(&window, &press);
            }
        });
        shooter.start();
        QTimer* done = new QTimer(&shooter);
        QObject::connect(done, &QTimer::timeout, [&] {
            if (static_cast<int>(recorder.patrolTicks.size()) > options.count &&
                static_cast<int>(recorder.beamLifetimes.size()) >= options.shots) {
                QCoreApplication::quit();
            }
        });
        done->start(50);
    }

    const int rc = QApplication::exec();
    if (options.mode == mjbench::Mode::Timers) {
        report.Add("tick_ns", recorder.patrolTicks);
        report.Add("beam_ns", recorder.beamLifetimes);
        report.Add("tick_busy_ns", recorder.tickBusy);
        report.Add("tick_wait_ns", recorder.tickWait);
        report.Add("beam_busy_ns", recorder.beamBusy);
        report.Add("beam_wait_ns", recorder.beamWait);
        report.Print();
    }
    return rc;
}

// The game's own start, the probes put on its main window before it shows and the
// measurement run in place of the bare event loop.
class ProbedStartup final : public mj::qt::QtStartup {
public:
    explicit ProbedStartup(const mjbench::Options& options) : options_(options) {}
    int status = 0;

protected:
    void BeforeShow(mj::qt::MainWindow& window) override {
        recorder_.window = &window;
        window.installEventFilter(&recorder_);
        if (options_.mode == mjbench::Mode::FirstPaint) {
            window.Client()->installEventFilter(&firstPaint_);
        }
    }
    void RunEventLoop() override { status = Run(options_, *Window(), recorder_); }

private:
    const mjbench::Options& options_;
    RecordingTimers recorder_;
    mjbench::QuitAfterFirstPaint firstPaint_;
};

} // namespace

int main(int argc, char** argv) {
    const mjbench::Options options = mjbench::ParseOptions(argc, argv, "mj_bench_game");
    mj::qt::GameApplication app(argv[0]);
    if (!app.Ready()) {
        return 1;
    }
    ProbedStartup startup(options);
    const int rc = mj::RunGame(startup);
    return rc != 0 ? rc : startup.status;
}
