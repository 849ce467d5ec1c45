#pragma once

#include <windows.h>

#include <string>

namespace mj::win32 {

// How the program that started the game asked for its window to be shown.
enum class StartState { Normal, Maximised, MinimisedInactive };
StartState StartStateFor(int showCommand);

// The application's title by the shared rule, from the program file's real name.
std::wstring ProgramTitle();

// The first ShowWindow of the game, on its main window; the system's ShowWindow.
BOOL ShowAtStart(HWND window, int command);

// Creates the application and its main window, shows it as `showCommand` asks and runs
// the event loop until the main window is closed. Returns the exit status.
int RunGame(HINSTANCE instance, int showCommand);

} // namespace mj::win32
