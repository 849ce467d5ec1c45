// The window system the game asks Qt for, for every desktop it may be started on.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include "shell/qt/platform.h"

namespace mj::qt {
namespace {

// Checks the choice of window system and the search for the Wayland plugin it depends on. Each row
// of kDesktops gives PickPlatform four facts about a desktop and the choice expected from them.
// The other tests go to the file system and the environment: WaylandPluginIn is run on temporary
// folders, and PlatformPluginFolders under a QT_PLUGIN_PATH set for that one call.
struct Desktop {
    const char* what;
    bool platformNamed, haveX11, haveWayland, pluginInstalled;
    PlatformChoice want;
};

// A named platform wins over everything else. Without one, X11 beside Wayland gives X11 whether or
// not the plugin is there; the plugin decides only on Wayland alone, between Wayland and Missing.
const Desktop kDesktops[] = {
    {"plain X11", false, true, false, false, PlatformChoice::AsGiven},
    {"plain X11, Wayland plugin installed", false, true, false, true, PlatformChoice::AsGiven},
    {"Wayland with XWayland", false, true, true, true, PlatformChoice::X11},
    {"Wayland with XWayland, no Wayland plugin", false, true, true, false, PlatformChoice::X11},
    {"Wayland alone", false, false, true, true, PlatformChoice::Wayland},
    {"Wayland alone, no Wayland plugin", false, false, true, false, PlatformChoice::Missing},
    {"player's choice on Wayland with XWayland", true, true, true, true, PlatformChoice::AsGiven},
    {"player's choice on Wayland alone, no plugin", true, false, true, false,
     PlatformChoice::AsGiven},
    {"player's choice, no display", true, false, false, false, PlatformChoice::AsGiven},
    {"no display", false, false, false, true, PlatformChoice::AsGiven},
};

TEST(PlatformChoice, FollowsTheDesktop) {
    for (const Desktop& d : kDesktops) {
        EXPECT_EQ(PickPlatform(d.platformNamed, d.haveX11, d.haveWayland, d.pluginInstalled),
                  d.want)
            << d.what;
    }
}

// A Wayland plugin counts wherever it lies among the folders, and nothing else counts for one.
TEST(PlatformChoice, LooksForTheWaylandPlugin) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString with = dir.filePath(QStringLiteral("with"));
    const QString without = dir.filePath(QStringLiteral("without"));
    ASSERT_TRUE(QDir().mkpath(with) && QDir().mkpath(without));
    for (const QString& file : {with + QStringLiteral("/libqwayland-generic.so"),
                                without + QStringLiteral("/libqxcb.so")}) {
        QFile f(file);
        // Opening for writing creates the file and leaves it empty, so only its name can tell the
        // plugin apart.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    }
    EXPECT_FALSE(WaylandPluginIn({}));
    // A folder that does not exist counts as one without the plugin.
    EXPECT_FALSE(WaylandPluginIn({without, dir.filePath(QStringLiteral("absent"))}));
    // The match lies in the last folder, so a search that stopped at the first would fail.
    EXPECT_TRUE(WaylandPluginIn({without, with}));
}

// Qt's own plugin folder is always looked at, and a folder named in QT_PLUGIN_PATH too.
TEST(PlatformChoice, LooksWhereQtLooks) {
    const QByteArray saved = qgetenv("QT_PLUGIN_PATH");
    qputenv("QT_PLUGIN_PATH", "/one:/two");
    const QStringList folders = PlatformPluginFolders();
    qputenv("QT_PLUGIN_PATH", saved);
    // The variable names plugin roots, parted by colons; the list holds their "platforms"
    // subfolders, so /one becomes /one/platforms.
    EXPECT_TRUE(folders.contains(QStringLiteral("/one/platforms")));
    EXPECT_TRUE(folders.contains(QStringLiteral("/two/platforms")));
    EXPECT_TRUE(folders.contains(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                 QStringLiteral("/platforms")));
}

} // namespace
} // namespace mj::qt
