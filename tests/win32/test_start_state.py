#!/usr/bin/env python3
"""The Windows build started as the starting program asks (its STARTUPINFO, as a shortcut set
to run maximised or minimised passes it):
maximised, the window shows maximised, the whole scene in it and no scroll bars; minimised
without activation, the game is only a minimised task bar entry carrying the application's
title, its timers already running, and restoring the entry shows the window in the normal
state at its stored place, the monster walked on meanwhile.
"""

import time

import wine_harness as w
from wine_harness import h
from harness import check

WS_HSCROLL, WS_VSCROLL = 0x00100000, 0x00200000
SW_SHOWMAXIMIZED, SW_SHOWMINNOACTIVE = 3, 7
PATROL_START, TICK = 440, 0.2


def test(args):
    pics = h.Pictures(args.assets)
    title = w.title_of(args.game)
    with w.WineSession(args.prefix, args.probe) as s:
        show = {"min": SW_SHOWMINNOACTIVE, "max": SW_SHOWMAXIMIZED}[args.case]
        program = s.wine("winepath", "-w", args.game).strip()
        game = s.spawn(["wine", s.probe_exe, "start", str(show), program], log="game.log")
        game.name = "game"

        def created():
            check(game.poll() is None, f"the game ended at start: {h.tail(game)}")
            try:
                facts = s.probe("main")
            except h.TestFailure:
                return None
            return facts if facts.get("found") == ["1"] else None
        facts = h.wait_for(created, 60, interval=0.2, what="the game's window")
        started = time.monotonic()

        if args.case == "max":
            facts = h.wait_for(lambda: (lambda f: f if f["visible"] == ["1"] else None)(
                s.probe("main")), 20, what="Form1 to show")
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
