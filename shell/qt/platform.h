#pragma once

#include <QStringList>

namespace mj::qt {

// Which of Qt's window-system plugins the game asks for.
enum class PlatformChoice {
    AsGiven, // the player named one in QT_QPA_PLATFORM, or there is no desktop to choose
    X11,     // xcb: an X server, also XWayland on a Wayland desktop
    Wayland, // Qt's own Wayland client
    Missing, // a Wayland desktop without XWayland, and Qt's Wayland plugin not installed
};

// The choice for a desktop that offers these; pure, so every combination can be tested.
PlatformChoice PickPlatform(bool platformNamed, bool haveX11, bool haveWayland,
                            bool waylandPluginInstalled);

// The folders Qt looks for platform plugins in.
QStringList PlatformPluginFolders();

// True when one of the folders holds a Qt platform plugin for Wayland.
bool WaylandPluginIn(const QStringList& folders);

// Applies the choice for the desktop the game was started on, through QT_QPA_PLATFORM,
// before the application object is created. Returns false, having told the player why,
// when the game cannot open its window there.
bool UseDesktopWindowSystem();

} // namespace mj::qt
