#!/usr/bin/env python3
"""The game takes no command line: whatever it is given, Qt's own options included, it opens
its one X11 window "Form1" on the display of the environment, at the stored place and size,
and plays as usual."""

from mjtest import harness as h
from mjtest.harness import check

OUTER = (185, 113, 731, 641)

# Each would change where or how the window shows if anyone read it.
CASES = [
    ["-platform", "offscreen", "--foo"],
    ["-display", ":65000"],
    ["-qwindowtitle", "Other", "-title", "Other", "-name", "other"],
    ["-geometry", "200x100+0+0", "-qwindowgeometry", "200x100+0+0"],
    ["-reverse", "-style", "windows", "-platformtheme", "none", "--help", "-v", "", "-"],
    ["level2.txt", "--", "-platform=offscreen"],
]


def test(args):
    pics = h.Pictures(args.assets)
    with h.Session() as s:
        for argv in CASES:
            what = " ".join(repr(a) if not a or " " in a else a for a in argv)
            game = s.start_game(args.game, argv, name="game-" + str(CASES.index(argv)))
            win = s.wait_window("Form1", game, timeout=10)
            check(s.geometry(win) == OUTER,
                  f"{what}: the window shows at {s.geometry(win)}, want {OUTER}")
            check(h.locate(pics.figure, s.shot(win), [h.MUZZLE]) == (10, 320),
                  f"{what}: the scene is not drawn as at a plain start")
            s.focus(win)
            s.keys("alt+F4")
            status = h.wait_exit(game, 10, what)
            check(status == 0, f"{what}: ended with status {status}: {h.tail(game)}")
            print(f"{what}: Form1 at {OUTER}, closed with status 0")


if __name__ == "__main__":
    h.main(test)
