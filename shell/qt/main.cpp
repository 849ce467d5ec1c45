// monsterjagd: start the application, create the main window from the stored layout,
// show it and run until it closes.

#include <QApplication>

#include "app.h"
#include "layout_loader.h"
#include "main_window.h"

int main(int argc, char** argv) {
    return mj::RunApplication(argc > 0 ? argv[0] : nullptr, [](const QString& title) {
        mj::MainWindow window(mj::LoadStoredLayout(), title);
        window.show();
        QApplication::exec();
        return 0;
    });
}
