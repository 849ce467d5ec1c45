// monsterjagd: start the application, create the main window from the stored layout,
// show it and run until it closes.

#include <QApplication>

#include "shell/layout_loader.h"
#include "shell/qt/app.h"
#include "shell/qt/main_window.h"

int main(int argc, char** argv) {
    return mj::qt::RunApplication(argc > 0 ? argv[0] : nullptr, [](const QString& title) {
        mj::qt::MainWindow window(mj::LoadStoredLayout(), title);
        window.show();
        QApplication::exec();
        return 0;
    });
}
