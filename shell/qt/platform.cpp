#include "shell/qt/platform.h"

#include <cstdio>
#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QString>

namespace mj::qt {

// On a Wayland desktop that also offers XWayland the game runs as an X11 client: its window
// stands at a set place, 185,113, and only X11 lets a program ask for a place (Wayland has
// no such request; the compositor places every window). Under X11 the frame is the
// desktop's own and its extents are reported, so the outer size can be made 731x641; on
// Wayland Qt may have to draw a frame of its own. Natively the game runs only where there
// is no XWayland at all: a window placed by the compositor beats no window.
PlatformChoice PickPlatform(bool platformNamed, bool haveX11, bool haveWayland,
                            bool waylandPluginInstalled) {
    if (platformNamed || !haveWayland) {
        return PlatformChoice::AsGiven;
    }
    if (haveX11) {
        return PlatformChoice::X11;
    }
    return waylandPluginInstalled ? PlatformChoice::Wayland : PlatformChoice::Missing;
}

QStringList PlatformPluginFolders() {
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty()) {
        folders << own;
    }
    for (const QString& base :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        folders << base + QStringLiteral("/platforms");
    }
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

bool WaylandPluginIn(const QStringList& folders) {
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty()) {
            return true;
        }
    }
    return false;
}

bool UseDesktopWindowSystem() {
    const bool haveWayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool platformNamed = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    // The plugin folders are looked at only where the answer matters.
    const bool pluginNeeded =
        !platformNamed && haveWayland && qEnvironmentVariableIsEmpty("DISPLAY");
    switch (PickPlatform(platformNamed, !qEnvironmentVariableIsEmpty("DISPLAY"), haveWayland,
                         pluginNeeded && WaylandPluginIn(PlatformPluginFolders()))) {
    case PlatformChoice::AsGiven:
        return true;
    case PlatformChoice::X11:
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    case PlatformChoice::Wayland:
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    case PlatformChoice::Missing:
        break;
    }
    std::fputs("monsterjagd: this Wayland desktop offers no X11 display (XWayland), and Qt's "
               "Wayland plugin is not installed; install the package qt6-wayland, or turn "
               "XWayland on\n",
               stderr);
    return false;
}

} // namespace mj::qt
