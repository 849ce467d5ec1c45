#pragma once

#include <memory>
#include <QMessageBox>

#include "shell/scene_window.h"

namespace mj::qt {

// The box in Qt's widgets, ready to run: centred on the screen and modal to every window
// of the program, its one button focused, the default and the escape button. `over` is
// the window the box belongs to: the window system learns it, so a desktop that places
// windows itself can put the box over it.
std::unique_ptr<QMessageBox> MakeBox(const Box& box, QWidget* over = nullptr);

} // namespace mj::qt
