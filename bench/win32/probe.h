#pragma once

// What the Windows build's benchmark programs share, as bench/probe.h is for the Qt ones:
// how they are told what to measure, how their first full frame is seen, and how the times
// reach the driver. The probe watches the thread's messages from outside through a hook, so
// the game's own code runs unchanged and the plain program pays for the very same probe.

namespace mjbench::win32 {

enum class Mode {
    FirstFrame, // close the window once it and every child have painted, and exit
    Idle,       // say when the first full frame is there, then run untouched until killed
};

// Reads "first-paint" or "idle" from the command line; exits with status 2 on anything else.
// Starts watching the calling thread, which must be the one that creates the window "Form1"
// and runs its message loop; in idle mode the watch ends at the first full frame.
Mode Start();

} // namespace mjbench::win32
