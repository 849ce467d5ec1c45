// monsterjagd: the game on Qt's widgets, started as every window system starts it.

#include "shell/qt/app.h"

int main(int argc, char** argv) {
    mj::qt::GameApplication app(argc > 0 ? argv[0] : nullptr);
    if (!app.Ready()) {
        return 1;
    }
    mj::qt::QtStartup startup;
    return mj::RunGame(startup);
}
