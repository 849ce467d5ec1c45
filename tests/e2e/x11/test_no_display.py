#!/usr/bin/env python3
"""Started where there is no display to open, or where the window system cannot start, the
game says why in one line and ends with a failure status of its own: no abort, no core
dump, no hang."""

import subprocess
import tempfile

from mjtest import harness as h
from mjtest.harness import check

# (what, variables set on top of an environment without any display variable, what the one
# line must say)
CASES = {
    "unset": [
        ("DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset", {}, "no display found"),
        ("all three set but empty", {"DISPLAY": "", "WAYLAND_DISPLAY": "", "QT_QPA_PLATFORM": ""},
         "no display found"),
    ],
    # A display that is named but not there: a stale DISPLAY in a terminal, a closed Xvfb.
    "unreachable": [
        ("DISPLAY names an X server that does not run", {"DISPLAY": ":65000"},
         'the x display ":65000" cannot be reached'),
        ("WAYLAND_DISPLAY names a compositor that does not run",
         {"WAYLAND_DISPLAY": "mj-e2e-nowhere"}, 'the wayland display "mj-e2e-nowhere" cannot be reached'),
    ],
    # The window system itself cannot start: the cause is not the display.
    "plugin": [
        ("QT_QPA_PLATFORM names a plugin that does not exist", {"QT_QPA_PLATFORM": "bogus"},
         'no qt platform plugin "bogus"'),
    ],
    # The plugin is there but a library it needs is broken: Qt's own words name the library.
    "plugin_library": [
        ("a library of the xcb plugin is not a library", {"DISPLAY": ":65000", "QT_QPA_PLATFORM": "xcb"},
         'the qt platform plugin "xcb" was found but could not be started'),
    ],
}

# A library every Qt xcb plugin links, and the game itself does not.
BROKEN_LIBRARY = "libxcb-icccm.so.4"


def test(args):
    group = args.case or "unset"
    for what, extra, says in CASES[group]:
        with tempfile.TemporaryDirectory(prefix="mj-no-display-") as tmp:
            env = h.desktop_env(tmp)
            env.update(extra)
            if group == "plugin_library":
                with open(f"{tmp}/{BROKEN_LIBRARY}", "w") as broken:
                    broken.write("not a library\n")
                env["LD_LIBRARY_PATH"] = tmp
            try:
                r = subprocess.run([args.game], env=env, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=30, cwd="/",
                                   preexec_fn=h.die_with_test)
            except subprocess.TimeoutExpired:
                raise h.TestFailure(f"{what}: the game still runs 30 s later")
        text = (r.stdout + r.stderr).decode(errors="replace")
        check(r.returncode >= 0,
              f"{what}: the game died of signal {-r.returncode} ({text.strip()!r})")
        check(r.returncode != 0, f"{what}: the game ended with status 0 and no display")
        check(says in text.lower(), f"{what}: the message does not say {says!r}: {text.strip()!r}")
        lines = text.strip().splitlines()
        if group == "plugin_library":
            check(len(lines) == 2 and BROKEN_LIBRARY in lines[1],
                  f"{what}: the second line does not name {BROKEN_LIBRARY}: {text.strip()!r}")
        else:
            check(len(lines) == 1, f"{what}: more than one line: {text.strip()!r}")
        if group.startswith("plugin"):
            check("cannot be reached" not in text and "no display" not in text,
                  f"{what}: blames the display: {text.strip()!r}")
        print(f"{what}: status {r.returncode}, {text.strip().splitlines()[0]!r}")


if __name__ == "__main__":
    h.main(test)
