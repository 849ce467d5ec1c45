#!/usr/bin/env python3
"""Started where there is no display to open, the game says so and ends with a failure
status of its own: no abort, no core dump, no hang."""

import subprocess
import tempfile

import harness as h
from harness import check

# (what, variables set on top of an environment without any display variable)
CASES = {
    "unset": [
        ("DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset", {}),
        ("all three set but empty", {"DISPLAY": "", "WAYLAND_DISPLAY": "", "QT_QPA_PLATFORM": ""}),
    ],
    # A display that is named but not there: a stale DISPLAY in a terminal, a closed Xvfb.
    "unreachable": [
        ("DISPLAY names an X server that does not run", {"DISPLAY": ":65000"}),
        ("WAYLAND_DISPLAY names a compositor that does not run",
         {"WAYLAND_DISPLAY": "mj-e2e-nowhere"}),
    ],
}

EXPECTED_TEXT = {"unset": "no display", "unreachable": "display"}


def test(args):
    group = args.case or "unset"
    for what, extra in CASES[group]:
        with tempfile.TemporaryDirectory(prefix="mj-no-display-") as tmp:
            env = h.desktop_env(tmp)
            env.update(extra)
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
        check(EXPECTED_TEXT[group] in text.lower(),
              f"{what}: the message does not say {EXPECTED_TEXT[group]!r}: {text.strip()!r}")
        print(f"{what}: status {r.returncode}, {text.strip().splitlines()[0]!r}")


if __name__ == "__main__":
    h.main(test)
