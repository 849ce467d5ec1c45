#pragma once

#include <QProxyStyle>

namespace mj {

// The desktop's own style, drawing scroll bars and gauges in bands.
//
// Qt's raster engine hands every fill of more than 95 spans (rows, for these shapes) to a
// pool of threads and waits for them. The window's 625 px scroll bar, the horizontal one
// and the gauges made about a hundred such hand-offs in the first frame, and starting the
// pool and waiting for it cost more than all the pixels it filled. Drawn clipped to one band
// after another, no fill is that large, and what lands on screen is the same, pixel for
// pixel.
class BandedStyle final : public QProxyStyle {
public:
    // Even two spans a row keep a band's fills below the pool's threshold.
    static constexpr int Band = 47;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace mj
