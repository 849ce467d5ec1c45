#!/usr/bin/env python3
"""The Windows build started as the starting program asks (its STARTUPINFO, as a shortcut set
to run maximised or minimised passes it):
maximised, the window shows maximised, the whole scene in it and no scroll bars; minimised
without activation, the game is only a minimised task bar entry carrying the application's
title, its timers already running, and restoring the entry shows the window in the normal
state at its stored place, the monster walked on meanwhile; any other show command (hidden,
minimised, not activated, ... --case other, one start each), the window shows in the
normal state at its stored place and is the active window. Wine's first ShowWindow never
takes the starting program's command, where Windows' does: the case runs on the game as
built and on the test build whose first ShowWindow takes it as on Windows.
"""

import time

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

WS_HSCROLL, WS_VSCROLL = 0x00100000, 0x00200000
SW_SHOWMAXIMIZED, SW_SHOWMINNOACTIVE = 3, 7
# Every other show command a starting program may pass; each must start the game normal.
OTHER = {0: "SW_HIDE", 1: "SW_SHOWNORMAL", 2: "SW_SHOWMINIMIZED", 4: "SW_SHOWNOACTIVATE",
         5: "SW_SHOW", 6: "SW_MINIMIZE", 8: "SW_SHOWNA", 9: "SW_RESTORE", 10: "SW_SHOWDEFAULT",
         11: "SW_FORCEMINIMIZE"}
OUTER = (185, 113, 731, 641)
PATROL_START, TICK = 440, 0.2


def start_other(s, program):
    """One start per show command, each left to settle into the state it ends up in."""
    wrong = []
    for show, name in OTHER.items():
        game = s.spawn(["wine", s.probe_exe, "start", str(show), program], log=f"game{show}.log")
        game.name = f"game started {name}"

        def settled():
            check(game.poll() is None, f"the game started {name} ended: {h.tail(game)}")
            try:
                facts = s.probe("main")
            except h.TestFailure:
                return None
            if facts.get("found") != ["1"]:
                return None
            # Shown normal and active, or the entry alone (hidden or minimised) for a while.
            good = (facts["visible"] == ["1"] and facts["state"] == ["normal"] and
                    facts["foreground"] == ["1"])
            return facts if good else None
        try:
            facts = h.wait_for(settled, 30, interval=0.3, what=f"Form1 shown normal ({name})")
        except h.TestFailure:
            facts = s.probe("main")
            wrong.append(f"{name} ({show}): visible {facts.get('visible')}, "
                         f"{facts.get('state')}, foreground {facts.get('foreground')}, "
                         f"entry {facts.get('owner_state')}")
            s.wine(s.probe_exe, "close", "entry", "syscommand")
        else:
            if w.ints(facts["window"][0]) != OUTER:
                wrong.append(f"{name} ({show}): at {facts['window'][0]}")
            print(f"started {name} ({show}): normal, active, at {facts['window'][0]}")
            s.keys("alt+F4")
        status = h.wait_exit(game, 20, f"closing the game started {name}")
        check(status == 0, f"the game started {name} ended with status {status}, want 0")
    check(not wrong, "started otherwise than normal: " + "; ".join(wrong))


def test(args):
    if args.case == "other":
        with w.WineSession(args.prefix, args.probe) as s:
            start_other(s, s.wine("winepath", "-w", args.game).strip())
        return
    pics = h.Pictures(args.assets)
    title = w.title_of(args.game)
    with w.WineSession(args.prefix, args.probe) as s:
        show = {"min": SW_SHOWMINNOACTIVE, "max": SW_SHOWMAXIMIZED}[args.case]
        program = s.wine("winepath", "-w", args.game).strip()
        game = s.spawn(["wine", s.probe_exe, "start", str(show), program], log="game.log")
        game.name = "game"

        # A probe that Wine failed to run (seen once on a new machine: status 1 and nothing
        # written, the game's window already found) is asked again while the game goes on.
        def main_window(shown=None):
            check(game.poll() is None, f"the game ended at start: {h.tail(game)}")
            try:
                facts = s.probe("main")
            except h.TestFailure:
                return None
            if facts.get("found") != ["1"] or (shown and facts.get("visible") != ["1"]):
                return None
            return facts
        facts = h.wait_for(main_window, 60, interval=0.2, what="the game's window")
        started = time.monotonic()

        if args.case == "max":
            facts = h.wait_for(lambda: main_window(shown=True), 20, what="Form1 to show")
            check(facts["state"] == ["maximised"], f"started {facts['state']}, want maximised")
            style = int(facts["style"][0], 16)
            check(not style & (WS_HSCROLL | WS_VSCROLL), "scroll bars in the maximised window")
            print("started maximised: no scroll bars")
        else:
            check(facts["visible"] == ["0"], "the main window shows at a minimised start")
            check(facts.get("owner_title") == [title] and facts.get("owner_state") ==
                  ["minimised"] and facts.get("owner_visible") == ["1"],
                  f"the task bar entry is not a minimised {title!r}: {facts}")
            # Some patrol steps' time, then the entry is restored as a click on it would.
            h.wait_for(lambda: time.monotonic() - started > 10 * TICK, 5, what="some ticks")
            s.wine(s.probe_exe, "show", "restore-entry")
            facts = h.wait_for(lambda: (lambda f: f if f["visible"] == ["1"] else None)(
                s.probe("main")), 20, what="Form1 to show once the entry is restored")
            elapsed = time.monotonic() - started
            check(facts["state"] == ["normal"], f"restored {facts['state']}, want normal")
            check(w.ints(facts["window"][0]) == (185, 113, 731, 641),
                  f"restored at {facts['window'][0]}")
            _, (left, _) = h.monster_at(s, s.client(facts), pics)
            # Loosely: at least half the ticks that fell due while it was minimised.
            walked = PATROL_START - left
            check(walked >= 5 * int(10 / 2),
                  f"the monster walked {walked} px in {elapsed:.1f} s before the window showed")
            print(f"started minimised: a minimised entry {title!r}; restored normal, the monster "
                  f"{walked} px on")
        s.keys("alt+F4")
        status = h.wait_exit(game, 20, "Alt+F4")
        check(status == 0, f"the game ended with status {status}, want 0")


if __name__ == "__main__":
    w.main(test)
