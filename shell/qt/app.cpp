#include "shell/qt/app.h"

#include <cstdio>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include "shell/qt/messages.h"
#include "shell/qt/pictures.h"
#include "shell/qt/platform.h"
#include "shell/qt/startup_messages.h"
#include "shell/title.h"

namespace mj::qt {

QString ApplicationTitle(const QString& programPath) {
    // Qt knows the lower case of every letter; the rule itself is the one every shell uses.
    const auto lower = [](char32_t c) -> char32_t { return QChar::toLower(c); };
    return QString::fromStdString(mj::ApplicationTitle(programPath.toStdString(), lower));
}

bool HaveDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void KeepPixelsUnscaled() {
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
}

void UsePreciseEventLoop() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
}

int RunApplication(const char* programName, const std::function<int(const QString&)>& body) {
    if (!HaveDisplay()) {
        std::fputs("monsterjagd: no display found; run it on a desktop, or under xvfb-run\n",
                   stderr);
        return 1;
    }
    if (!UseDesktopWindowSystem()) {
        return 1;
    }
    // The game takes no command line: Qt sees the program's name and nothing else.
    static char fallbackName[] = "monsterjagd";
    static char name[4096];
    std::snprintf(name, sizeof name, "%s", programName != nullptr ? programName : fallbackName);
    static char* qtArgv[] = {name, nullptr};
    static int qtArgc = 1;

    KeepPixelsUnscaled();
    UsePreciseEventLoop();
    HeldStartupMessages startup;
    QApplication app(qtArgc, qtArgv);
    startup.Release();

    const QString title = ApplicationTitle(QCoreApplication::applicationFilePath());
    QCoreApplication::setApplicationName(title);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.monsterjagd.monsterjagd"));
    QApplication::setWindowIcon(ProgramIcon());
    try {
        return body(title);
    } catch (const std::exception& e) {
        // Only a broken build gets here: the layout or a picture is missing from it.
        MakeErrorBox(title, QString::fromUtf8(e.what()))->exec();
        return 1;
    }
}

} // namespace mj::qt
