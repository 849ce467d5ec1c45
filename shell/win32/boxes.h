#pragma once

#include <windows.h>

#include "shell/scene_window.h"

namespace mj::win32 {

// Shows the box as the system lays out a message box: the text word-wrapped within the
// shared width limit, the error icon beside it or none, one OK button that has the focus
// and is both default and cancel, centred below; sized to fit, placed as every back end
// places a box, modal to every window of the program, while the program's timers tick and
// its windows repaint. What a key does in it is the shared rule's; a click, the close box
// and the system's own close (Alt+F4) dismiss it. Returns once it is dismissed, Failed when
// it could not show. While it shows, `onTop` (when given) holds its window, and afterwards
// again what it held before: a box shown over another hands the top back to it.
BoxShown ShowBox(HINSTANCE instance, HWND owner, const Box& box, HWND* onTop = nullptr);

// Dismisses the box as its OK button would.
void DismissBox(HWND box);

// Brings the box to the front, as the system does when the player reaches for a window
// under it.
void BringBoxForward(HWND box);

} // namespace mj::win32
