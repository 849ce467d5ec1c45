#pragma once

#include <windows.h>

#include <string>

namespace mj::win32 {

// The lost message: no icon, one OK button that has the focus and is both default and
// cancel, centred below the text; the box sized to its text and centred on the screen.
// Enter and Esc dismiss it only with no Shift, Ctrl or Alt held; the space bar, a click
// and the close box always do. Modal to every window of the program, while the program's
// timers tick and its windows repaint. Returns when it is dismissed.
void ShowLostBox(HINSTANCE instance, HWND owner, const std::wstring& title,
                 const std::wstring& text);

// What a handler that failed shows before the game goes on: the system's message box
// with the error icon and an OK button, modal to every window of the program.
void ShowErrorBox(const std::wstring& title, const std::wstring& text);

// Brings the box that shows (the lost message or an error box) to the front, as the system
// does when the player reaches for a window under it. False when no box shows.
bool BringBoxToFront();

// Why the game cannot start: the error box, and the same line on the standard error stream
// where whoever started the game gave one (a console, a log), written before the box shows
// and followed by the system's reason when the box cannot show at all.
void ShowStartError(const std::wstring& title, const std::wstring& text);

// The system's own words for an error code from GetLastError, without the final full stop.
std::wstring SystemReason(DWORD code);

} // namespace mj::win32
