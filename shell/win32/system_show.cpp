// How the game first shows its main window: by the system's ShowWindow. On its own in the
// library so that a test build may bring its own (an object file of the build's own wins
// over the library's member, which is then never linked in).
#include "shell/win32/app.h"

namespace mj::win32 {

BOOL ShowAtStart(HWND window, int command) { return ShowWindow(window, command); }

} // namespace mj::win32
