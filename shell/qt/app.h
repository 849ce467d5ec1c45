#pragma once

#include <functional>
#include <QString>
#include <QStringList>

namespace mj::qt {

// The program's name towards the desktop: the file name without its folder, cut at the
// first dot, every character after the first in lower case.
QString ApplicationTitle(const QString& programPath);

// True when Qt can open a window here: a display, or a platform chosen explicitly.
bool HaveDisplay();

// Qt would otherwise turn a denser screen into a device pixel ratio and stretch every
// picture; the game keeps its pixels and applies its own density rule to the layout.
// Must run before the application object is created.
void KeepPixelsUnscaled();

// The game needs no GLib integration, and Qt's own event loop wakes its timers on the
// exact time rather than on GLib's whole milliseconds: a shot lasts 100 ms, not 100 to 104.
// Must run before the application object is created.
void UsePreciseEventLoop();

// Creates the application object as the game does (no command line for Qt, the program's
// title as its name, the game's icon), runs `body` with the title and returns the exit
// status. Without a reachable display it says so and returns 1 instead of aborting.
int RunApplication(const char* programName, const std::function<int(const QString&)>& body);

} // namespace mj::qt
