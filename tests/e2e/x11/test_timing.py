#!/usr/bin/env python3
"""The timers tick at their periods, seen on screen, also while nobody can see the window.

--case periods: shots from the start place (a hit or contact is far off then) last about
100 ms, timed from pictures of the beam's rectangle taken about a millisecond apart; then
the monster walks about one step per 200 ms, its steps counted over a few seconds. A loaded
machine makes ticks late, so a shot or a span is measured again before it counts as wrong.

--case minimised, --case covered (under openbox): the space bar fires, the window is
minimised (or another window, which takes the focus, is put over it) while the shot still
shows, a few seconds pass, the window is shown again: the shot has expired unseen, no
picture after that shows the beam, and the monster stands as many steps on as the time
allows.
"""

import time

from mjtest import harness as h
from mjtest import timing
from mjtest.harness import check

def periods(args, pics):
    with h.Session() as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        s.focus(win)
        h.grab_monster(s, win, pics)
        rect, strip = timing.beam_strip(args, pics)
        timing.check_periods(s, win, rect, strip, pics)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")


def out_of_sight(args, pics, how):
    with h.Session(window_manager=True, quick_iconify=True) as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        s.focus(win)
        rect, strip = timing.beam_strip(args, pics)
        x, y, w, hgt = s.geometry(win)
        before, (left0, _), _ = h.grab_monster(s, win, pics)

        cover = None
        if how == "covered":
            # Wider and taller than the window by more than any frame, so that wherever
            # the frame goes it hides the whole client area.
            cover = s.xlib().cover(x - 40, y - 60, w + 80, hgt + 120, mapped=False)

        # Hidden as soon as the shot shows, through the test's own connection: xdotool
        # would take longer to start than the shot lasts.
        sender = s.spawn(["xdotool", "key", "space"])
        deadline = time.monotonic() + 3
        while s.grab(win, rect)[0].data != strip:
            check(time.monotonic() < deadline, "the beam did not show on the space bar")
        fired = time.monotonic()
        if how == "minimised":
            s.xlib().iconify(win)
            asked = time.monotonic()
            # The window is out of sight once no picture of it can be taken; whether the
            # shot still showed then is told for the record.
            last = strip
            while True:
                shot, _ = s.grab(win, rect)
                if shot is None:
                    break
                last = shot.data
                check(time.monotonic() < asked + 5, "the window did not get unmapped")
            alive = last == strip
            h.wait_for(lambda: "_NET_WM_STATE_HIDDEN" in s.wm_state(win), 5, interval=0.01,
                       what="the window to be minimised")
        else:
            s.xlib().map(cover)
            asked = time.monotonic()
            # The beam's rectangle shows the strip until either the other window or the
            # expired shot takes its place: the other window's is of one colour.
            while True:
                shot, _ = s.grab(win, rect)
                if shot.data != strip:
                    break
                check(time.monotonic() < asked + 5, "the beam still shows")
            alive = len(set(shot.data[i:i + 3] for i in range(0, len(shot.data), 3))) == 1

            def hidden():
                shot, _ = s.grab(s.xlib().root, (x, y, w, hgt))
                return len(set(shot.data[i:i + 3] for i in range(0, len(shot.data), 3))) == 1
            h.wait_for(hidden, 5, interval=0.01, what="the other window to hide the game's")
        hid = time.monotonic()
        sender.wait(timeout=10)
        print(f"{how}: asked {1000 * (asked - fired):.0f} ms after the beam showed, "
              f"seen so {1000 * (hid - fired):.0f} ms after"
              + ({True: ", the shot still showing as it went", False: ", the shot gone before"}
                 .get(alive, "")))
        time.sleep(timing.HIDDEN_FOR)  # what is checked is what happens while nothing is seen
        if cover is None:
            s.run("xdotool", "windowactivate", "--sync", str(win))
        else:
            s.xlib().destroy(cover)

        timing.check_expired(s, win, rect, strip, pics, how, left0, before)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")


def test(args):
    pics = h.Pictures(args.assets)
    case = args.case or "periods"
    if case == "periods":
        periods(args, pics)
    else:
        check(case in ("minimised", "covered"), f"no such case {case}")
        out_of_sight(args, pics, case)


if __name__ == "__main__":
    h.main(test)
