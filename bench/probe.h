#pragma once

// What the two benchmark programs share: how they are told what to measure, how they see
// their window's paints, and how they hand their samples to the driver. The game side and
// the bare side use the very same probes, so their figures differ only by what the
// programs themselves do.

#include <chrono>
#include <cstdint>
#include <functional>
#include <QObject>
#include <QWidget>
#include <string>
#include <vector>

namespace mjbench {

enum class Mode {
    FirstPaint, // quit as soon as the main window's first paint is done
    Idle,       // run untouched until killed
    Keys,       // offscreen: key-downs through the event path, each with its repaint
    Timers,     // record when the timers fire
};

struct Options {
    Mode mode = Mode::Idle;
    int count = 0; // key-downs, or timer ticks to record
    int shots = 0; // beams to time (game only)
};

// Reads "first-paint", "idle", "keys N" or "timers TICKS [SHOTS]"; exits with a usage line
// on anything else.
Options ParseOptions(int argc, char** argv, const char* program);

inline std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Quits the application once the watched widget has been painted for the first time. The
// quit is queued, so it runs only after the paint and the flush that carries it out.
class QuitAfterFirstPaint final : public QObject {
public:
    using QObject::QObject;
    bool Seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool seen_ = false;
};

// Sums the area of every paint the watched widget is asked for.
class PaintMeter final : public QObject {
public:
    using QObject::QObject;
    long long Area() const { return area_; }
    long long Paints() const { return paints_; }
    void Reset() { area_ = paints_ = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    long long area_ = 0;
    long long paints_ = 0;
};

// One JSON object on one line of standard output, for the driver.
class Report {
public:
    void Add(const std::string& key, long long value);
    void Add(const std::string& key, const std::vector<long long>& values);
    void Print() const;

private:
    std::string& Field(const std::string& key);
    std::string body_;
};

// Where the time before a timer's handler went, to tell a late tick the program caused
// from one the machine caused: the CPU time the event loop's thread has spent since it last
// went to sleep (the program's own work ahead of the handler), and the time it has waited,
// runnable, for a CPU over the same span (the scheduler's). Whatever lateness neither covers
// passed before the thread was woken at all: the timer's rounding, the kernel, the host.
class LoopWatch final : public QObject {
public:
    LoopWatch();
    ~LoopWatch() override;
    LoopWatch(const LoopWatch&) = delete;
    LoopWatch& operator=(const LoopWatch&) = delete;

    long long BusyNs() const;
    long long WaitNs() const;

private:
    void Slept();
    long long RunQueueNs() const;

    int schedstat_ = -1;
    long long cpuAtSleep_ = 0;
    long long queuedAtSleep_ = 0;
};

// Processes events until the widget has had its first paint, so what is timed after it
// is not the window coming up.
void WaitUntilPainted(QWidget& widget);

// Key-downs sent straight to the window as the platform would deliver them, each followed by
// the event processing that paints what it changed. `before` and `after` run outside the
// timed span. Returns the nanoseconds of each key-down.

std::vector<long long> TimeKeyDowns(QWidget& window, int count, const std::function<void()>& before,
                                    const std::function<void()>& after);

} // namespace mjbench
