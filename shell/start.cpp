/*
 * Starts the game in a fixed order, making the title before the try because the error box needs it
 * too; a failed start returns 1 without entering the event loop.
 */
#include "shell/start.h"

#include <exception>

#include "shell/stored_layout.h"

namespace mj {

int RunGame(Startup& system) {
    const std::string title = ApplicationTitle(
        system.ProgramFile(), [&system](char32_t c) { return system.LowerCaseOf(c); },
        system.ProgramPathStyle());
    system.SetApplicationTitle(title);
    try {
        system.ShowMainWindow(LoadStoredLayout(), title);
    } catch (const std::exception& e) {
        system.ShowStartError(ErrorBox(title, e.what()));
        return 1;
    }
    system.RunEventLoop();
    return 0;
}

} // namespace mj
