#pragma once

#include <windows.h>

#include <string>

#include "shell/scene_window.h"

namespace mj::win32 {

// Shows the box as the system lays out a message box: the text word-wrapped in at most half
// the screen's width, the error icon beside it or none, one OK button that has the focus and
// is both default and cancel, centred below; sized to fit, centred on the screen, modal to
// every window of the program, while the program's timers tick and its windows repaint.
// What a key does in it is the shared rule's; a click, the close box and the system's own
// close (Alt+F4) dismiss it. Returns once it is dismissed; false when it could not show.
bool ShowBox(HINSTANCE instance, HWND owner, const Box& box);

// Brings the box that shows to the front, as the system does when the player reaches for a
// window under it. False when no box shows.
bool BringBoxToFront();

// Why the game cannot start: the box, and the same line on the standard error stream
// where whoever started the game gave one (a console, a log), written before the box shows
// and followed by the system's reason when the box cannot show at all.
void ShowStartError(HINSTANCE instance, const Box& box);

// The system's own words for an error code from GetLastError, without the final full stop.
std::wstring SystemReason(DWORD code);

} // namespace mj::win32
