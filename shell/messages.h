#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

namespace mj {

// The lost message: no icon, one OK button that is default, escape and focused, centred
// on the screen and modal to every window of the program.
std::unique_ptr<QMessageBox> MakeLostBox(const QString& title, const QString& text);

// What a handler that failed shows before the game goes on.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& title, const QString& errorText);

} // namespace mj
