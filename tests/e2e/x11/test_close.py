#!/usr/bin/env python3
"""Closing the main window in the ways a desktop offers ends the game with status 0, and
under a window manager the frame sits where the stored layout puts the window."""

from mjtest import harness as h
from mjtest.harness import check

OUTER = (185, 113, 731, 641)  # outer top-left and size, frame and caption bar included


def alt_f4(s, win):
    s.focus(win)
    s.keys("alt+F4")


def wmctrl_close(s, win):
    # A close request from the window system (the frame's close box does the same).
    s.run("wmctrl", "-c", "Form1")


CASES = [
    # (what, window manager, how to close)
    ("Alt+F4 with no window manager", False, alt_f4),
    ("Alt+F4 under openbox", True, alt_f4),
    ("wmctrl -c under openbox", True, wmctrl_close),
]


def outer_geometry(s, win, managed):
    x, y, w, hgt = s.geometry(win)
    if not managed:
        return x, y, w, hgt
    ext = s.frame_extents(win)
    check(ext is not None, "openbox set no _NET_FRAME_EXTENTS on the window")
    left, right, top, bottom = ext
    return x - left, y - top, w + left + right, hgt + top + bottom


def test(args):
    pics = h.Pictures(args.assets)
    failures = []
    for what, managed, close in CASES:
        with h.Session(window_manager=managed) as s:
            game = s.start_game(args.game)
            win = s.wait_window("Form1", game, timeout=10)
            # The frame arrives a moment after the window shows, and the game then fits its
            # client area so that the outer size is the stored one.
            try:
                h.wait_for(lambda: outer_geometry(s, win, managed) == OUTER, 5,
                           what="the window's outer bounds")
            except h.TestFailure:
                failures.append(f"{what}: outer bounds {outer_geometry(s, win, managed)} "
                                f"(client {s.geometry(win)}, frame {s.frame_extents(win)}), "
                                f"want {OUTER}")
            outer = outer_geometry(s, win, managed)
            # Element positions are client coordinates, inside whatever frame there is.
            figure = h.locate(pics.figure, s.shot(win), [h.MUZZLE])
            check(figure == (10, 320), f"{what}: figure drawn at {figure} of the client area")

            close(s, win)
            status = h.wait_exit(game, 10, what)
            check(status == 0, f"{what}: the game ended with status {status}: "
                  f"{h.tail(game)}")
            print(f"{what}: outer bounds {outer}, exit status 0")
    check(not failures, "; ".join(failures))


if __name__ == "__main__":
    h.main(test)
