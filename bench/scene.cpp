// The floor for the game's start-up and memory: the plainest Qt Widgets program that shows
// the game's first frame. A scroll area of the game's window size holds the scene as
// ordinary widgets: the pictures (from the very pixels built into the game, in their
// strips, drawn as they are), three labels and three progress bars at their places, all in
// the desktop's style. It sets nothing up that a Qt program would not by default.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QWidget>
#include <vector>

#include "bench/probe.h"
#include "shell/stored_pictures.h"

namespace {

QImage::Format FormatOf(mj::stored::Pixels pixels) {
    switch (pixels) {
    case mj::stored::Pixels::Rgb32:
        return QImage::Format_RGB32;
    case mj::stored::Pixels::Argb32:
        return QImage::Format_ARGB32;
    case mj::stored::Pixels::Argb32Premultiplied:
        break;
    case mj::stored::Pixels::Png: // not words: refused where the picture is found
        return QImage::Format_Invalid;
    }
    return QImage::Format_ARGB32_Premultiplied;
}

// One of the built-in pictures, drawn at its natural size from the widget's top-left
// corner; a widget smaller than the picture shows its top-left part.
class Picture final : public QWidget {
public:
    Picture(const char* file, mj::stored::Form form, QPoint at, QWidget* parent) : QWidget(parent) {
        const mj::stored::Picture* p = mj::stored::Find(file, form);
        if (p == nullptr || p->pixels == mj::stored::Pixels::Png) {
            std::fprintf(stderr, "mj_bench_scene: no built-in picture %s to draw from\n", file);
            std::exit(1);
        }
        const unsigned char* bits = p->bits;
        for (int x = 0; x < p->width; x += p->stripWidth) {
            const int w = std::min(p->stripWidth, p->width - x);
            // Over the constant data: nothing is decoded or copied.
            strips_.push_back({x, QImage(bits, w, p->height, w * 4, FormatOf(p->pixels))});
            bits += static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(p->height);
        }
        setGeometry(at.x(), at.y(), p->width, p->height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (const Strip& s : strips_) {
            painter.drawImage(s.x, 0, s.image);
        }
    }

private:
    struct Strip {
        int x;
        QImage image;
    };
    std::vector<Strip> strips_;
};

QProgressBar* Gauge(QWidget* parent, QRect bounds, int max, int position) {
    auto* gauge = new QProgressBar(parent);
    gauge->setRange(0, max);
    gauge->setValue(position);
    gauge->setTextVisible(false);
    gauge->setGeometry(bounds);
    return gauge;
}

} // namespace

int main(int argc, char** argv) {
    const mjbench::Options options = mjbench::ParseOptions(argc, argv, "mj_bench_scene");
    if (options.mode != mjbench::Mode::FirstPaint && options.mode != mjbench::Mode::Idle) {
        return 2;
    }
    char* qtArgv[] = {argv[0], nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);

    QScrollArea window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.setFrameShape(QFrame::NoFrame);
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    window.setFont(font);

    // Bottom to top: later siblings are drawn over earlier ones. The content reaches as far
    // as the score gauge's right and bottom edges.
    auto* scene = new QWidget;
    scene->resize(1001, 697);
    new Picture("background.bmp", mj::stored::Form::AsStored, {40, 48}, scene);
    for (auto [text, at] :
         {std::pair{"Leben", QPoint(40, 0)}, std::pair{"Munition", QPoint(264, 0)},
          std::pair{"Score", QPoint(96, 664)}}) {
        auto* label = new QLabel(QString::fromLatin1(text), scene);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->move(at);
        label->adjustSize();
    }
    new Picture("figure.bmp", mj::stored::Form::Keyed, {10, 320}, scene);
    auto* beam = new Picture("flame.bmp", mj::stored::Form::AsStored, {67, 344}, scene);
    beam->resize(13, 9);
    new Picture("monster.bmp", mj::stored::Form::Keyed, {440, 120}, scene);
    Gauge(scene, {40, 16, 41, 17}, 4, 4);
    Gauge(scene, {264, 16, 150, 17}, 10, 10);
    Gauge(scene, {96, 680, 905, 17}, 100, 0);
    window.setWidget(scene);

    window.move(185, 113);
    window.resize(731, 641);

    mjbench::QuitAfterFirstPaint firstPaint;
    if (options.mode == mjbench::Mode::FirstPaint) {
        scene->installEventFilter(&firstPaint);
    }
    window.show();
    return QApplication::exec();
}
