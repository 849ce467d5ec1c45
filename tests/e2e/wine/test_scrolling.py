#!/usr/bin/env python3
"""The Windows build under Wine scrolls its content with the mouse wheel as the Linux build
does: over the scene, a notch down scrolls 24 px (three lines of 8) down, a notch up 24 px
back, the horizontal wheel 24 px right and left, a notch with Shift held a page, and no
number of notches goes beyond the range less the client extent.

--case wheel: the wheel, as above.
--case drag: the vertical bar's box, dragged to the bar's far end and held there, leaves the
  content where it was (the box is drawn where it is dragged); let go, the content scrolls to
  the end of the range.

Where the content stands is read from the gauges' places as the window system reports
them: a scroll by d moves every element by -d.
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

# The stored layout's gauges: their places in the unscrolled window.
GAUGES = [(40, 16, 41, 17), (264, 16, 150, 17), (96, 680, 905, 17)]
RANGES = (1001, 697)
NOTCH = 24


def scrolled(s):
    """How far the content stands scrolled, (x, y), from where the gauges are."""
    got = [g[:4] for g in w.gauges(s.probe("main"))]
    offsets = {(g0[0] - g[0], g0[1] - g[1]) for g, g0 in zip(got, GAUGES)}
    check(len(offsets) == 1 and all(g[2:] == g0[2:] for g, g0 in zip(got, GAUGES)),
          f"the gauges did not move as one: {got}")
    return offsets.pop()


def wheel(s, button, *, shift=False):
    """A notch of the wheel where the pointer is (xdotool's moving with --sync waits long
    for a pointer already in place, so the pointer is put there once)."""
    argv = ["xdotool"]
    if shift:
        argv += ["keydown", "shift"]
    argv += ["click", button]
    if shift:
        argv += ["keyup", "shift"]
    s.run(*argv)


def wait_scrolled(s, want, what):
    try:
        h.wait_for(lambda: scrolled(s) == want, 10, what=what)
    except h.TestFailure:
        raise h.TestFailure(f"{what}: the content stands scrolled by {scrolled(s)}, want {want}")


def check_wheel(s, client):
    cx, cy, cw, ch = client
    over = (cx + cw // 2, cy + ch // 2)
    far = (RANGES[0] - cw, RANGES[1] - ch)
    check(scrolled(s) == (0, 0), "the content is scrolled at start")
    s.run("xdotool", "mousemove", "--sync", str(over[0]), str(over[1]))
    # X's buttons 4 and 5 are the wheel's notches up and down, 6 and 7 the horizontal
    # wheel's left and right, as Wine and Qt both read them.
    steps = [("5", False, (0, NOTCH), "a notch down"),
             ("5", False, (0, min(far[1], 2 * NOTCH)), "a second notch down"),
             ("4", False, (0, min(far[1], NOTCH)), "a notch up"),
             ("7", False, (NOTCH, min(far[1], NOTCH)), "a notch right"),
             ("6", False, (0, min(far[1], NOTCH)), "a notch left"),
             ("4", False, (0, 0), "a notch up"),
             ("4", False, (0, 0), "a notch up at the top")]
    for button, shift, want, what in steps:
        wheel(s, button, shift=shift)
        wait_scrolled(s, want, what)
        print(f"{what}: scrolled by {want}")
    # A page with Shift: more than a line, as far as the range lets it.
    wheel(s, "5", shift=True)
    wait_scrolled(s, (0, min(far[1], ch)), "a notch down with Shift held")
    wheel(s, "4", shift=True)
    wait_scrolled(s, (0, 0), "a notch up with Shift held")
    print(f"with Shift: a page ({ch} px, at most {far[1]})")
    for _ in range(far[0] // NOTCH + 3):
        wheel(s, "7")
    wait_scrolled(s, (far[0], 0), "notches right to past the end of the range")
    print(f"notches right stop at {far[0]}")


def bar_pixels(s, client, bar):
    """The vertical bar's column as it shows on the screen."""
    cx, cy, cw, ch = client
    shot = s.shot((cx + cw, cy, bar, ch))
    return [shot.px(bar // 2, y) for y in range(ch)]


def check_drag(s, client, bar):
    cx, cy, cw, ch = client
    x = cx + cw + bar // 2
    # The box sits just below the up arrow at the start.
    grab_at = (x, cy + bar + 6)
    end_at = (x, cy + ch - 1)
    before = bar_pixels(s, client, bar)
    s.run("xdotool", "mousemove", "--sync", str(grab_at[0]), str(grab_at[1]), "mousedown", "1")
    try:
        # In steps, as a hand drags; never to where the pointer already is (see wheel()).
        for y in [*range(grab_at[1] + 20, end_at[1], 20), end_at[1]]:
            s.run("xdotool", "mousemove", "--sync", str(x), str(y))
        h.wait_for(lambda: bar_pixels(s, client, bar) != before, 10,
                   what="the dragged box to show where it is dragged")
        check(scrolled(s) == (0, 0), f"the content followed the dragged box to "
                                     f"{scrolled(s)} before it was let go")
        print("the box dragged to the bar's end, held: the content stays")
    finally:
        s.run("xdotool", "mouseup", "1")
    far = RANGES[1] - ch
    wait_scrolled(s, (0, far), "the box let go at the bar's end")
    print(f"let go: the content scrolled to {far}")


def test(args):
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        facts = s.main_window(game)
        client = s.client(facts)
        if args.case == "drag":
            check_drag(s, client, int(facts["bar_size"][0].split(",")[0]))
        else:
            check_wheel(s, client)
        check(game.poll() is None, f"the game ended while scrolling: {h.tail(game)}")
        s.keys("alt+F4")
        status = h.wait_exit(game, 20, "Alt+F4")
        check(status == 0, f"the game ended with status {status}, want 0")


if __name__ == "__main__":
    w.main(test)
