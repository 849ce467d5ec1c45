// monsterjagd: start the application, create the main window from the stored layout,
// show it and run until it closes.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt gives up with an abort when the display it was pointed at cannot be reached; the
// player should get the same plain message as with no display at all.
void NoDisplayHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs("monsterjagd: no display found (the one named cannot be reached); run it "
                   "on a desktop, or under xvfb-run\n",
                   stderr);
        std::_Exit(1);
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

#include "app.h"
#include "layout_loader.h"
#include "main_window.h"
#include "messages.h"

int main(int argc, char** argv) {
    if (!mj::HaveDisplay()) {
        std::fputs("monsterjagd: no display found; run it on a desktop, or under xvfb-run\n",
                   stderr);
        return 1;
    }
    // The game takes no command line: Qt sees the program's name and nothing else.
    static char fallbackName[] = "monsterjagd";
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    mj::KeepPixelsUnscaled();
    const QtMessageHandler standard = qInstallMessageHandler(NoDisplayHandler);
    QApplication app(qtArgc, qtArgv);
    qInstallMessageHandler(standard);

    const QString title = mj::ApplicationTitle(QCoreApplication::applicationFilePath());
    QCoreApplication::setApplicationName(title);
    QGuiApplication::setDesktopFileName(QStringLiteral("monsterjagd"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    try {
        mj::MainWindow window(mj::LoadStoredLayout(), title);
        window.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        // Only a broken build gets here: the layout or a picture is missing from it.
        mj::MakeErrorBox(title, QString::fromUtf8(e.what()))->exec();
        return 1;
    }
    return 0;
}
