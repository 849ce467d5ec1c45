#pragma once

#include "shell/web/main_window.h"

namespace mj::web {

// The game's start in the page (mj::RunGame): the tab's title, the main window and the
// page's key-downs to it; 0 once the window shows, the page's events driving the game from
// then on, or 1 when the start failed, as the page says.
int RunInPage();

// The window the start made, while it lives; for the tests of the page's events.
MainWindow* PageWindow();
void ForgetPageWindow();

} // namespace mj::web
