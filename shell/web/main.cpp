// monsterjagd in a web page: the start makes the main window from the stored layout in the
// page, then main returns to the page, whose events drive the game until the window closes.

#include "shell/web/page.h"

int main() { return mj::web::RunInPage(); }
