/*
 * Collects the timings and paint figures that the benchmark programs print as JSON. ParseOptions
 * settles the mode first, and in a first-paint run it also arms the start-up record, which the
 * paint filter fills and an exit handler prints. The other modes gather samples through event
 * filters, LoopWatch or TimeKeyDowns and hand them to a Report. The filters and LoopWatch only
 * observe, so the watched widgets still get their events. LoopWatch needs a running event
 * dispatcher, so the application object must exist before one is built.
 */
#include "bench/probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTimer>

namespace mjbench {

namespace {

// When the start-up run reached each step, for the driver to tell the phases apart. The
// first is taken while the program's static objects are built, before main() runs.
struct Steps {
    bool report = false;
    std::int64_t main = NowNs();
    std::int64_t paint = 0;
    std::int64_t quit = 0;
};

// A function-local static is built at the first call, so whoever calls first fixes the `main`
// stamp.
Steps& StartUpSteps() {
    static Steps steps;
    return steps;
}

// Printed last, as the process exits: closing the application is part of the run.
void PrintSteps() {
    const Steps& s = StartUpSteps();
    if (s.report) {
        std::printf(
            "{\"main_ns\": %lld, \"paint_ns\": %lld, \"quit_ns\": %lld, \"exit_ns\": %lld}\n",
            static_cast<long long>(s.main), static_cast<long long>(s.paint),
            static_cast<long long>(s.quit), static_cast<long long>(NowNs()));
        std::fflush(stdout);
    }
}

// Calling StartUpSteps() here takes that stamp during static initialisation instead of at some
// later first use. If the exit handler can't be registered, this is false and the report stays
// off.
const bool stepsReady = [] {
    StartUpSteps();
    return std::atexit(PrintSteps) == 0;
}();

} // namespace

Options ParseOptions(int argc, char** argv, const char* program) {
    Options o;
    const auto usage = [program] {
        std::fprintf(stderr, "usage: %s first-paint | idle | keys N | timers TICKS [SHOTS]\n",
                     program);
        std::exit(2);
    };
    // The whole argument must be a decimal number: "12x" stops at the x and an empty one converts
    // nothing, so both end in usage(). The upper bound also catches strtol's overflow result and
    // keeps the cast to int lossless.
    const auto number = [&](int i) {
        if (i >= argc) {
            usage();
        }
        char* end = nullptr;
        const long v = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || v < 0 || v > 1000000) {
            usage();
        }
        return static_cast<int>(v);
    };
    if (argc < 2) {
        usage();
    }
    if (std::strcmp(argv[1], "first-paint") == 0) {
        o.mode = Mode::FirstPaint;
        StartUpSteps().report = stepsReady;
    } else if (std::strcmp(argv[1], "idle") == 0) {
        o.mode = Mode::Idle;
    } else if (std::strcmp(argv[1], "keys") == 0) {
        o.mode = Mode::Keys;
        o.count = number(2);
    } else if (std::strcmp(argv[1], "timers") == 0) {
        o.mode = Mode::Timers;
        o.count = number(2);
        o.shots = argc > 3 ? number(3) : 0;
    } else {
        usage();
    }
    return o;
}

bool QuitAfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    // A filter runs before the widget handles the event, so the stamp marks the start of the
    // paint. `seen_` keeps later paints from moving it or queueing a second quit.
    if (event->type() == QEvent::Paint && !seen_) {
        seen_ = true;
        StartUpSteps().paint = NowNs();
        QTimer::singleShot(0, qApp, [] {
            StartUpSteps().quit = NowNs();
            QCoreApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}

bool PaintMeter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        ++paints_;
        // The rectangles of a region don't overlap, so their sum is the exact area: two separate
        // 10x10 patches count 200, not their bounding box.
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
            area_ += static_cast<long long>(r.width()) * r.height();
        }
    }
    return QObject::eventFilter(watched, event);
}

void Report::Add(const std::string& key, long long value) {
    Field(key).append(std::to_string(value));
}

void Report::Add(const std::string& key, const std::vector<long long>& values) {
    std::string& out = Field(key);
    out.push_back('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
        }
        out.append(std::to_string(values[i]));
    }
    out.push_back(']');
}

// Returns the body itself, with the separator and key already written, so the caller must append
// exactly one value next. Keys go in unescaped. Adding "a" as 3 and "b" as {5,7} leaves `"a": 3,
// "b": [5,7]`; Print() supplies the braces.
std::string& Report::Field(const std::string& key) {
    if (!body_.empty()) {
        body_.append(", ");
    }
    body_.push_back('"');
    body_.append(key);
    body_.append("\": ");
    return body_;
}

void Report::Print() const {
    std::printf("{%s}\n", body_.c_str());
    std::fflush(stdout);
}

namespace {

long long ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

} // namespace

// thread-self resolves at the open, so the object must be built on the thread whose loop it
// watches.
LoopWatch::LoopWatch() : schedstat_(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &LoopWatch::Slept, Qt::DirectConnection);
    // Sets a starting point, so readings before the loop's first sleep count from construction.
    Slept();
}

LoopWatch::~LoopWatch() {
    if (schedstat_ >= 0) {
        close(schedstat_);
    }
}

void LoopWatch::Slept() {
    cpuAtSleep_ = ThreadCpuNs();
    queuedAtSleep_ = RunQueueNs();
}

long long LoopWatch::BusyNs() const { return ThreadCpuNs() - cpuAtSleep_; }

long long LoopWatch::WaitNs() const { return RunQueueNs() - queuedAtSleep_; }

// The second figure of the scheduler's account: nanoseconds spent runnable on a run queue.
long long LoopWatch::RunQueueNs() const {
    char text[128];
    // Reading at offset 0 gets fresh figures from the same descriptor each time, and the spare
    // byte holds the terminator. A text of "500 70 3" yields 70; a failed open or read yields 0.
    const ssize_t n = schedstat_ >= 0 ? pread(schedstat_, text, sizeof text - 1, 0) : -1;
    if (n <= 0) {
        return 0;
    }
    text[n] = '\0';
    long long onCpu = 0;
    long long queued = 0;
    return std::sscanf(text, "%lld %lld", &onCpu, &queued) == 2 ? queued : 0;
}

void WaitUntilPainted(QWidget& widget) {
    PaintMeter meter;
    widget.installEventFilter(&meter);
    // Gives up after ten seconds, so a widget that never paints can't hang the run; the caller
    // isn't told which happened.
    const std::int64_t deadline = NowNs() + 10'000'000'000LL;
    while (meter.Paints() == 0 && NowNs() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    widget.removeEventFilter(&meter);
    QCoreApplication::processEvents();
}

std::vector<long long> TimeKeyDowns(QWidget& window, int count, const std::function<void()>& before,
                                    const std::function<void()>& after) {
    std::vector<long long> ns;
    ns.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Right and left by turns: the figure walks back and forth on the same spot.
        const int key = i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
        before();
        const std::int64_t start = NowNs();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent returns only after the handler has run, so `press` can live on the stack; the
        // repaint it requests is handled by processEvents, still inside the span.
        QApplication::sendEvent(&window, &press);
        QCoreApplication::processEvents();
        ns.push_back(NowNs() - start);
        // A timer tick handled in that span may have left a repaint pending; it is done
        // here, outside the timing, so the next key-down's figures are its own.
        QCoreApplication::sendPostedEvents();
        after();
    }
    return ns;
}

} // namespace mjbench
