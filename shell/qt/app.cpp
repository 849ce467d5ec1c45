/*
 * Brings Qt up in a fixed order and then runs the game's window on it. GameApplication checks for
 * a display and a window system, sets the environment variables Qt reads as it starts, and only
 * then creates the QApplication; a failed check leaves app_ null, which Ready() reports.
 * QtStartup's calls to Qt rely on that object existing.
 */
#include "shell/qt/app.h"

#include <cstdio>
#include <QIcon>

#include "shell/qt/boxes.h"
#include "shell/qt/main_window.h"
#include "shell/qt/pictures.h"
#include "shell/qt/platform.h"
#include "shell/qt/startup_log.h"

namespace mj::qt {

bool HaveDisplay() {
    // One non-empty variable is enough, and an empty DISPLAY counts as none; whether the display
    // answers is not tested here.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void KeepPixelsUnscaled() {
    // A value already in the environment wins, even an empty one.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
}

void UsePreciseEventLoop() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
}

GameApplication::GameApplication(const char* programName) {
    if (!HaveDisplay()) {
        std::fputs("monsterjagd: no display found; run it on a desktop, or under xvfb-run\n",
                   stderr);
        return;
    }
    if (!UseDesktopWindowSystem()) {
        return;
    }
    // Qt keeps the arguments for the application's lifetime.
    static char fallbackName[] = "monsterjagd";
    // A writable copy in static storage; snprintf cuts a longer name to 4095 characters plus the
    // terminator.
    static char name[4096];
    std::snprintf(name, sizeof name, "%s", programName != nullptr ? programName : fallbackName);
    static char* qtArgv[] = {name, nullptr};
    static int qtArgc = 1;

    KeepPixelsUnscaled();
    UsePreciseEventLoop();
    HeldStartupLog startup;
    app_ = std::make_unique<QApplication>(qtArgc, qtArgv);
    startup.Release();
}

GameApplication::~GameApplication() = default;

QtStartup::QtStartup() = default;

// MainWindow is only declared in app.h, and unique_ptr needs the full type to delete it.
QtStartup::~QtStartup() = default;

std::string QtStartup::ProgramFile() {
    return QCoreApplication::applicationFilePath().toStdString();
}

// Qt knows the lower case of every letter.
char32_t QtStartup::LowerCaseOf(char32_t c) { return QChar::toLower(c); }

void QtStartup::SetApplicationTitle(const std::string& title) {
    QCoreApplication::setApplicationName(QString::fromStdString(title));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.monsterjagd.monsterjagd"));
    QApplication::setWindowIcon(ProgramIcon());
}

void QtStartup::ShowMainWindow(const Layout& layout, const std::string& title) {
    window_ = std::make_unique<MainWindow>(layout, title);
    BeforeShow(*window_);
    window_->show();
}

void QtStartup::RunEventLoop() { QApplication::exec(); }

void QtStartup::ShowStartError(const Box& box) { MakeBox(box)->exec(); }

} // namespace mj::qt
