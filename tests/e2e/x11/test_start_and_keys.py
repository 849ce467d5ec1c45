#!/usr/bin/env python3
"""The real game starts, takes real key presses and shows what the rules make of them.

Each key is sent as a real key press to the focused window; after each the screen must show
exactly the scene that the headless rules driver prints for the same key codes: the figure
where the rules put it, and the beam as the right piece of the flame texture at the muzzle.
The monster walks on meanwhile; it is located in every picture instead of predicted.
"""

from mjtest import harness as h
from mjtest import keys
from mjtest.harness import check

OUTER = (185, 113, 731, 641)

def test(args):
    pics = h.Pictures(args.assets)
    with h.Session() as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        check(s.geometry(win) == OUTER,
              f"window at {s.geometry(win)}, want 731x641 at 185,113 (no window manager)")
        keys.play(s, win, pics, args.replay)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")


if __name__ == "__main__":
    h.main(test)
