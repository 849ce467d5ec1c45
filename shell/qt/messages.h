#pragma once

#include <memory>
#include <QMessageBox>
#include <QString>

namespace mj::qt {

// The lost message: no icon, one OK button that is default, escape and focused, centred
// on the screen and modal to every window of the program. `over` is the window the box
// belongs to: the window system learns it, so a desktop that places windows itself can put
// the box over it.
std::unique_ptr<QMessageBox> MakeLostBox(const QString& title, const QString& text,
                                         QWidget* over = nullptr);

// What a handler that failed shows before the game goes on.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& title, const QString& errorText,
                                          QWidget* over = nullptr);

} // namespace mj::qt
