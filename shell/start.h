#pragma once

#include <string>

#include "game/layout.h"
#include "shell/boxes.h"
#include "shell/title.h"

namespace mj {

// What starting the game asks of a window system. RunGame calls these in the one order
// every system follows.
class Startup {
public:
    // The program's own file as the system names it, for the title.
    virtual std::string ProgramFile() = 0;
    // The lower case of a character, as the system knows its letters.
    virtual char32_t LowerCaseOf(char32_t c) { return LowerCaseLatin1(c); }
    virtual PathStyle ProgramPathStyle() { return NativePathStyle; }
    virtual void SetApplicationTitle(const std::string& title) = 0;
    // Makes the main window Form1 from the layout, with everything on it, and shows it.
    virtual void ShowMainWindow(const Layout& layout, const std::string& title) = 0;
    // Runs the event loop until the main window has closed. A system whose loop is its
    // own (a web page) returns at once; the game goes on in its events.
    virtual void RunEventLoop() = 0;
    // Says why the game could not start, in a box of its own, and returns once it is read.
    virtual void ShowStartError(const Box& box) = 0;

protected:
    ~Startup() = default;
};

// Title, layout, window, show, loop: the program's status, 0 when the main window has
// closed. A start that fails (only a broken build gets there: the layout or a picture is
// missing from it) says why in the error box and gives 1.
int RunGame(Startup& system);

} // namespace mj
