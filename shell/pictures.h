#pragma once

#include <QIcon>
#include <QImage>
#include <string>

namespace mj {

// The picture built into the program under its file name in assets/, ready to draw: as it is, or
// `keyed` with every pixel of exactly its bottom-left pixel's colour left undrawn. The
// image reads the program's constant data in place; nothing is decoded or copied. A null
// image when the program has no such picture.
QImage StoredPicture(const std::string& file, bool keyed);

// The program's icon, for the window system.
QIcon ProgramIcon();

} // namespace mj
