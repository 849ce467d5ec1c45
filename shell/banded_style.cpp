#include "banded_style.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace mj {

namespace {

// Room around the control on each band's canvas: the style draws a pixel or two beyond
// the control's rectangle, and lines cut by the canvas's edge end differently from lines
// cut by a clip, so the edge must lie beyond everything drawn.
constexpr int Margin = 8;

// Draws the option's control band by band across its long side. A style may set clips of
// its own while drawing, which would let part of the control escape a band's clip and be
// blended once per band; so the bands are drawn on a canvas the size of the control, each
// over a fresh copy of the pixels beneath it, and only the band is copied back. Returns
// false, having drawn nothing, where the painter does not draw straight into an image's
// pixels.
template <typename Draw>
bool DrawInBands(const QStyleOption& option, QPainter& painter, Draw draw) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.opacity() != 1.0) {
        return false;
    }
    const QImage& pixels = *static_cast<const QImage*>(device);
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate || pixels.devicePixelRatio() != 1.0 ||
        toDevice.dx() != std::round(toDevice.dx()) || toDevice.dy() != std::round(toDevice.dy())) {
        return false;
    }
    const QPoint shift(static_cast<int>(toDevice.dx()), static_cast<int>(toDevice.dy()));
    const QRect all = option.rect;
    const QRect canvasOnDevice = all.adjusted(-Margin, -Margin, Margin, Margin).translated(shift);
    // Only the band being drawn has to hold the pixels beneath; what lies around it on the
    // canvas is never copied back.
    QImage canvas(canvasOnDevice.size(), pixels.format());
    QPainter onCanvas(&canvas);
    onCanvas.setRenderHints(painter.renderHints());
    onCanvas.setFont(painter.font());
    onCanvas.setPen(painter.pen());
    onCanvas.setBrush(painter.brush());
    onCanvas.setLayoutDirection(painter.layoutDirection());
    onCanvas.translate(shift - canvasOnDevice.topLeft());
    onCanvas.setBrushOrigin(painter.brushOrigin());

    const bool tall = !(option.state & QStyle::State_Horizontal);
    const int length = tall ? all.height() : all.width();
    for (int from = 0; from < length; from += BandedStyle::Band) {
        const int size = std::min(BandedStyle::Band, length - from);
        const QRect band = tall ? QRect(all.left(), all.top() + from, all.width(), size)
                                : QRect(all.left() + from, all.top(), size, all.height());
        const QRect bandOnDevice = band.translated(shift).intersected(pixels.rect());
        if (bandOnDevice.isEmpty()) {
            continue;
        }
        const QRect bandOnCanvas = bandOnDevice.translated(-canvasOnDevice.topLeft());
        onCanvas.save();
        onCanvas.setCompositionMode(QPainter::CompositionMode_Source);
        onCanvas.drawImage(bandOnDevice.topLeft() - shift, pixels, bandOnDevice);
        onCanvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        onCanvas.setClipRect(band);
        draw(onCanvas);
        onCanvas.restore();

        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(bandOnDevice.topLeft() - shift, canvas, bandOnCanvas);
        painter.restore();
    }
    return true;
}

} // namespace

void BandedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    if (control == CC_ScrollBar && option != nullptr && painter != nullptr &&
        DrawInBands(*option, *painter, [&](QPainter& p) {
            QProxyStyle::drawComplexControl(control, option, &p, widget);
        })) {
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void BandedStyle::drawControl(ControlElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    if (element == CE_ProgressBar && option != nullptr && painter != nullptr &&
        DrawInBands(*option, *painter, [&](QPainter& p) {
            QProxyStyle::drawControl(element, option, &p, widget);
        })) {
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace mj
