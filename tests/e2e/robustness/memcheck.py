#!/usr/bin/env python3
"""Valgrind's memcheck on the program's three ways of running: no invalid access, no use of
uninitialised memory, no definitely lost block.

--case replay:      the rules driver on every golden replay script; each must still give
                    its recorded transcript, exit status included.
--case shell_tests: the window shell's widget tests, all of them, on Qt's offscreen platform
                    (their own verdicts are told, not counted: see below).
--case game:        the game itself on a private X server (Qt's xcb platform): keys of every
                    kind, a shot that expires, then Alt+F4.

Blocks "possibly lost" or still reachable at exit (Qt's, fontconfig's and glib's caches
and singletons) do not count. qt.supp holds the few reports that come from the libraries'
own code and are no fault of the game; each is named there.
"""

import glob
import os
import re
import shutil
import subprocess
import tempfile

from mjtest import xsession as xs
from mjtest.xsession import check

HERE = os.path.dirname(os.path.abspath(__file__))
REPLAYS = os.path.join(HERE, "..", "..", "replays")
# Valgrind's own status for errors, apart from any status the program under it gives.
VALGRIND_ERRORS = 97


def valgrind(log):
    check(shutil.which("valgrind"), "valgrind is missing: tools/install-deps.sh installs it")
    return ["valgrind", f"--error-exitcode={VALGRIND_ERRORS}", "--leak-check=full",
            "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite",
            "--num-callers=30", f"--suppressions={os.path.join(HERE, 'qt.supp')}",
            f"--log-file={log}"]


def verdict(log, what):
    """The summary valgrind wrote, and a failure with its reports if it found anything."""
    with open(log, errors="replace") as f:
        text = f.read()
    summary = re.findall(r"ERROR SUMMARY: .*", text)
    check(summary, f"{what}: valgrind wrote no summary:\n{text[-3000:]}")
    errors = int(re.search(r"ERROR SUMMARY: (\d+) errors", summary[-1]).group(1))
    lost = re.search(r"definitely lost: ([\d,]+) bytes", text)
    lost = int(lost.group(1).replace(",", "")) if lost else 0
    if errors or lost:
        raise xs.TestFailure(f"{what}: {errors} errors, {lost} bytes definitely lost:\n"
                             + text[-12000:])
    return summary[-1]


def replay(args, tmp):
    scripts = sorted(glob.glob(os.path.join(REPLAYS, "*.in")))
    check(scripts, f"no replay scripts in {REPLAYS}")
    for script in scripts:
        name = os.path.basename(script)[:-3]
        log = os.path.join(tmp, f"{name}.vg")
        with open(script, "rb") as stdin:
            r = subprocess.run([*valgrind(log), args.replay], stdin=stdin,
                               capture_output=True, timeout=120)
        summary = verdict(log, f"replay {name}")
        # The transcript as the golden replays record it.
        out = r.stdout.decode()
        err = r.stderr.decode().rstrip("\n")
        if err:
            out += "stderr: " + err.replace("\n", "\nstderr: ") + "\n"
        out += f"exit {r.returncode}\n"
        with open(script[:-3] + ".out", newline="") as f:  # a carriage return stays one
            check(out == f.read(), f"replay {name} under valgrind differs from its "
                                   f"transcript:\n{out[-2000:]}")
        print(f"replay {name}: transcript as recorded; {summary}")


def shell_tests(args, tmp):
    env = xs.desktop_env(tmp)
    env["QT_QPA_PLATFORM"] = "offscreen"
    log = os.path.join(tmp, "shell_tests.vg")
    r = subprocess.run([*valgrind(log), args.shell_tests], env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=600, cwd=tmp)
    summary = verdict(log, "shell_tests")
    out = r.stdout.decode(errors="replace")
    totals = re.search(r"Totals: .*", out)
    check(totals, f"shell_tests did not run to its end under valgrind (status {r.returncode}):"
                  f"\n{out[-4000:]}")
    print(f"shell_tests: {totals.group(0)}; {summary}")
    # Memory is judged here; whether the widgets behave is shell_tests' own CTest entry's
    # business. Valgrind runs the program some twenty times slower, so a check that waits
    # for a moment between two timer ticks can miss it: such failures are told, not counted.
    for failure in re.findall(r"FAIL!  : .*(?:\n   .*)*", out):
        print("note, failed under valgrind:", failure)


def game(args, tmp):
    with xs.Session() as s:
        log = os.path.join(s.tmp, "game.vg")
        proc = s.start_game(args.game, wrapper=valgrind(log))
        # Under valgrind the start takes many times longer.
        win = s.wait_window("Form1", proc, timeout=120)
        pics = xs.Pictures(args.assets)
        # Mapped is not painted: valgrind's game may take seconds more for its first frame,
        # and what the keys do is looked for in the frames after it.
        xs.wait_whole_scene(s, win, pics, timeout=120)
        s.focus(win)
        s.keys("Right", "Right", "space", "Up", "a", "Tab", "7", "Down", "Left", "Left",
               delay_ms=50)
        # A patrol tick or two, and the shot's expiry.
        _, (before, _) = xs.monster_at(s, win, pics)
        xs.wait_for(lambda: xs.monster_at(s, win, pics)[1][0] != before,
                    30, interval=0.2, what="the monster to walk under valgrind")
        s.keys("alt+F4")
        status = xs.wait_exit(proc, 120, "Alt+F4 under valgrind")
        summary = verdict(log, "the game")
        check(status == 0, f"the game ended with status {status}: {xs.tail(proc)}")
        print(f"game: status 0; {summary}")


CASES = {"replay": replay, "shell_tests": shell_tests, "game": game}


def test(args):
    check(args.case in CASES, f"--case is one of {', '.join(CASES)}")
    with tempfile.TemporaryDirectory(prefix="mj-memcheck-") as tmp:
        CASES[args.case](args, tmp)


if __name__ == "__main__":
    xs.main(test)
