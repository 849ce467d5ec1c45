#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

namespace mj::qt {

// A picture ready to draw, as one or more vertical strips side by side. A built-in
// picture's strips read the program's constant data in place: nothing is decoded or
// copied, and drawing part of it touches only the strips that part lies in.
class PictureStrips {
public:
    PictureStrips() = default;
    explicit PictureStrips(QImage whole);

    bool IsNull() const { return strips_.empty(); }
    QSize Size() const { return size_; }

    // Draws the `source` part of the picture (picture coordinates) with the picture's
    // top-left corner at `at`, as far as it falls into `dirty` (painter coordinates).
    void Draw(QPainter& painter, QPoint at, const QRect& source, const QRect& dirty) const;

    // All of it in one image.
    QImage Whole() const;

private:
    friend PictureStrips StoredPicture(const std::string& file, bool keyed);
    struct Strip {
        int x;
        QImage image;
    };
    std::vector<Strip> strips_;
    QSize size_;
};

// The picture built into the program under its file name in assets/: as it is, or `keyed`
// with every pixel of exactly its bottom-left pixel's colour left undrawn. A picture the
// build stored keyed is there only keyed. A null picture when the program has no such
// picture.
PictureStrips StoredPicture(const std::string& file, bool keyed);

// The program's icon, for the window system.
QIcon ProgramIcon();

} // namespace mj::qt
