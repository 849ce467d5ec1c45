#!/usr/bin/env python3
"""The Windows build's timers under Wine tick at their periods, also while nobody can see
the window: the Linux build's timing checks on the Windows window.

--case periods: shots last about 100 ms, the monster walks about one step per 200 ms, each
measured again on a loaded machine before it counts as wrong (the same bounds as the Linux
test's).

--case minimised, --case covered: the space bar fires, then the window is minimised (as its
frame's button does, which takes the task bar entry along) or a window of another program,
which takes the focus, is put over it; a few seconds later it shows again (the entry
restored, the other window gone): the shot has expired unseen, no picture shows the beam,
and the monster stands as many steps on as the time allows.

Pictures are taken of the screen, Wine's desktop, where Windows' screen coordinates are
the X server's.
"""

import argparse
import time

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check
from mjtest import timing


class ClientArea:
    """The session as the Linux checks use it, with the game's client area for the window
    they take pictures of: rectangles in it, as the rules' coordinates are."""

    def __init__(self, s, client):
        self.s, self.client = s, client

    def grab(self, window, rect=None):
        cx, cy, cw, ch = self.client
        x, y, wd, ht = rect or (0, 0, cw, ch)
        return self.s.grab(self.s.xlib().root, (cx + x, cy + y, wd, ht))

    def spawn(self, *args, **kw):
        return self.s.spawn(*args, **kw)


def hidden(s, rect, colour=None):
    """Whether nothing of the rectangle shows (minimised: the desktop's one colour in its
    place; covered: the other window's)."""
    shot, _ = s.grab(s.xlib().root, rect)
    colours = set(shot.data[i:i + 3] for i in range(0, len(shot.data), 3))
    return len(colours) == 1 and (colour is None or colours == {colour})


def test(args):
    pics = h.Pictures(args.assets)
    case = args.case or "periods"
    check(case in ("periods", "minimised", "covered"), f"no such case {case}")
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        facts = s.main_window(game)
        cx, cy, cw, ch = s.client(facts)
        view = ClientArea(s, (cx, cy, cw, ch))
        rules = argparse.Namespace(replay=w.replay_program(s, args.replay, args.replay_exe))
        rect, strip = timing.beam_strip(rules, pics)
        s.focus()
        h.grab_monster(view, None, pics)
        if case == "periods":
            timing.check_periods(view, None, rect, strip, pics)
            check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")
            return

        before, (left0, _), _ = h.grab_monster(view, None, pics)
        s.keys("space")
        fired = time.monotonic()
        outer = w.ints(facts["window"][0])
        if case == "minimised":
            s.wine(s.probe_exe, "show", "min")
            h.wait_for(lambda: s.probe("main")["visible"] == ["0"], 10,
                       what="the window to go with the minimised entry")
            h.wait_for(lambda: hidden(s, (cx, cy, cw, ch)), 10, what="the window off the screen")
            cover = None
        else:
            # Wider and taller than the window, so that the whole window is under it.
            x, y, wd, ht = outer
            cover = s.spawn(["wine", s.probe_exe, "cover", str(x - 20), str(y - 20),
                             str(wd + 40), str(ht + 40), str(int(timing.HIDDEN_FOR * 1000))],
                            log="cover.log")
            h.wait_for(lambda: hidden(s, outer, b"\x30\x50\xa0"), 20,
                       what="the other window over the game's")
            check(s.probe("main")["foreground"] == ["0"], "the game keeps the focus under the "
                                                         "other window")
        hid = time.monotonic()
        print(f"{case} {1000 * (hid - fired):.0f} ms after the space bar")
        if cover is None:
            time.sleep(timing.HIDDEN_FOR)  # what is checked is what happens while nothing shows
            s.wine(s.probe_exe, "show", "restore-entry")
        else:
            h.wait_exit(cover, timing.HIDDEN_FOR + 20, "the other window")
        h.wait_for(lambda: not hidden(s, (cx, cy, cw, ch)), 10, what="the window shown again")
        timing.check_expired(view, None, rect, strip, pics, case, left0, before)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")


if __name__ == "__main__":
    w.main(test)
