// The baseline plus the least a patrol must cost: every 200 ms tick moves one opaque
// 116x184 picture, the monster's size, by 5 px, so Qt repaints and flushes the same area
// the game does. It tells what part of the game's idle cost any Qt program would pay.

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "bench/probe.h"

int main(int argc, char** argv) {
    const mjbench::Options options = mjbench::ParseOptions(argc, argv, "mj_bench_floor");
    if (options.mode != mjbench::Mode::Idle) {
        return 2;
    }
    char* qtArgv[] = {argv[0], nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(731, 641);
    QLabel label(QStringLiteral("Baseline"), &window);
    label.move(40, 0);
    QPixmap picture(116, 184);
    picture.fill(Qt::darkGreen);
    QLabel walker(&window);
    walker.setPixmap(picture);
    walker.setGeometry(440, 120, 116, 184);

    int step = -5;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(200);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (walker.x() < 40 || walker.x() > 500) {
            step = -step;
        }
        walker.move(walker.x() + step, walker.y());
    });
    timer.start();
    window.show();
    return QApplication::exec();
}
