#!/usr/bin/env python3
"""Closing the main window through the window system, at any moment.

--case anytime: twenty runs under openbox, each closed with a close request (wmctrl -c,
which has openbox send WM_DELETE_WINDOW, as the frame's close box does) after a seeded
random wait: right as the window shows, during the patrol, during a shot (space bar, then
the close within 100 ms), with the window minimised, and while a key is held down (let go
once the game is gone). Each run must end with status 0 within a few seconds and leave no
window behind.

--case lost_box: while the lost message shows, a close request for the main window changes
nothing: the box is modal to it, the game runs on with both windows there. Enter on the box,
or in a second run a close request for the box itself, then ends the game with status 0.
"""

import random
import time

from mjtest import xsession as xs
from mjtest.xsession import check

RUNS = 20
EXIT_WAIT = 5  # seconds a closed game may take to be gone; "at once", with room for load


def close(s):
    s.run("wmctrl", "-c", "Form1")


def at_start(s, win, rng):
    close(s)
    return "right as the window showed"


def patrol(s, win, rng):
    wait = rng.uniform(0.1, 3.0)
    time.sleep(wait)
    close(s)
    return f"during the patrol, {wait:.2f} s in"


def shot(s, win, rng):
    time.sleep(rng.uniform(0.0, 1.0))
    wait = rng.uniform(0.0, 0.1)
    s.run("xdotool", "key", "space")
    time.sleep(wait)
    close(s)
    return f"{wait * 1000:.0f} ms into a shot"


def minimised(s, win, rng):
    s.run("xdotool", "windowminimize", "--sync", str(win))
    check("_NET_WM_STATE_HIDDEN" in s.wm_state(win), "the window did not get minimised")
    wait = rng.uniform(0.0, 1.5)
    time.sleep(wait)
    close(s)
    return f"minimised, {wait:.2f} s later"


def held_key(s, win, rng):
    # Keys that keep the figure out of the monster's reach however long the hold lasts
    # (Right is held for less than the auto-repeat's first delay).
    key = rng.choice(["Left", "Up", "Down", "Right"])
    wait = rng.uniform(0.0, 0.5 if key == "Right" else 1.5)
    s.run("xdotool", "keydown", key)
    time.sleep(wait)
    close(s)
    s.held = key
    return f"with {key} held down for {wait:.2f} s"


MOMENTS = [at_start, patrol, shot, minimised, held_key]


def anytime(args):
    rng = random.Random(args.seed)
    plan = [MOMENTS[i % len(MOMENTS)] for i in range(RUNS)]
    rng.shuffle(plan)
    print(f"seed {args.seed}")
    failures = []
    with xs.Session(window_manager=True) as s:
        for n, moment in enumerate(plan, 1):
            s.held = None
            game = s.start_game(args.game, name=f"game{n}")
            try:
                win = s.wait_window("Form1", game)
                s.focus(win)
                what = moment(s, win, rng)
                closed = time.monotonic()
                try:
                    status = xs.wait_exit(game, EXIT_WAIT, what)
                finally:
                    if s.held:
                        s.run("xdotool", "keyup", s.held)
                gone = time.monotonic() - closed
                if status != 0:
                    failures.append(f"run {n}, closed {what}: status {status}: {xs.tail(game)}")
                elif s.windows("Form1", visible=False) or s.windows("monsterjagd", visible=False):
                    failures.append(f"run {n}, closed {what}: a window of the game is left")
                print(f"run {n:2}: closed {what}: status {status}, gone {gone:.2f} s later")
            except xs.TestFailure as e:
                failures.append(f"run {n}: {e}")
            finally:
                xs.stop(game)
                s.procs.remove(game)
    check(not failures, "; ".join(failures))


def enter_on_box(s, box):
    s.focus(box)
    s.run("xdotool", "key", "Return")
    return "Enter on the lost box"


def close_box(s, box):
    # Closing the box by its frame dismisses it like its button.
    s.run("wmctrl", "-c", "monsterjagd")
    return "a close request for the lost box"


def lost_box(args):
    pics = xs.Pictures(args.assets)
    # The box shows centred on the screen: on a large one it stays clear of the monster.
    with xs.Session(window_manager=True, screen=(1600, 1200)) as s:
        for n, dismiss in enumerate((enter_on_box, close_box), 1):
            game = s.start_game(args.game, name=f"game{n}")
            win = s.wait_window("Form1", game)
            s.focus(win)
            box = xs.lose_quickly(s, win, pics)
            print("the lost box shows")

            close(s)
            # What the close request could do takes effect in a moment or not at all; the
            # monster walking on shows the game still turns its event loop meanwhile.
            _, (before, _) = xs.monster_at(s, win, pics)
            xs.wait_for(lambda: xs.monster_at(s, win, pics)[1][0] != before, 5,
                        what="the monster to walk on under the lost box")
            check(game.poll() is None,
                  f"a close request for the main window under the lost box ended the game "
                  f"(status {game.returncode})")
            check(s.windows("monsterjagd") == [box],
                  "the lost box went away on the main window's close request")
            check(s.windows("Form1") == [win], "the main window went away on its close request")
            print("close request for the main window: game, box and main window still there")

            what = dismiss(s, box)
            status = xs.wait_exit(game, EXIT_WAIT, what)
            check(status == 0, f"{what}: the game ended with status {status}: {xs.tail(game)}")
            print(f"{what}: status 0")


if __name__ == "__main__":
    xs.main(lambda args: {"anytime": anytime, "lost_box": lost_box}[args.case or "anytime"](args))
