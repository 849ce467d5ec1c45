#!/usr/bin/env python3
"""The vertical scroll bar's box, dragged, moves the content only when it is let go.

At the stored size the content is taller than the client area. The box (just below the bar's
upper arrow at start) is pressed and dragged down the bar to its lower end and held there:
the box shows where it was dragged, and the content stays where it was; let go, the content
scrolls to the end of the range, where the box stands.

The bars are found in the pixels at the window's edges, and how far the content scrolled is
read from where the background picture shows, as in test_scroll.py.
"""

from mjtest import harness as h
from mjtest.harness import check


def column(s, win, x, extent):
    shot = s.shot(win)
    return [shot.px(x, y) for y in range(extent)]


def test(args):
    pics = h.Pictures(args.assets)
    with h.Session() as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        _, _, shot = h.grab_monster(s, win, pics)
        face = shot.px(20, 40)
        bw, bh = h.bars(shot, face)
        check(8 <= bw <= 40 and 8 <= bh <= 40, f"no scroll bars of plausible sizes at the "
              f"window's edges ({bw}, {bh}){h.keep_picture(shot, 'bars')}")
        extent = shot.h - bh
        bottom = h.CONTENT_HEIGHT - extent
        check(h.scrolled_by(shot, pics) == 0, "the content is scrolled at start")

        x = shot.w - (bw + 1) // 2
        grab_at, end_at = bw + 6, extent - 1
        before = column(s, win, x, extent)
        s.run("xdotool", "mousemove", "--window", str(win), str(x), str(grab_at),
              "mousedown", "1")
        try:
            # In steps, as a hand drags.
            for y in [*range(grab_at + 20, end_at, 20), end_at]:
                s.run("xdotool", "mousemove", "--window", str(win), str(x), str(y))
            h.wait_for(lambda: column(s, win, x, extent) != before, 10,
                       what="the dragged box to show where it is dragged")
            _, _, held = h.grab_monster(s, win, pics)
            now = h.scrolled_by(held, pics)
            check(now == 0, f"the content followed the dragged box to {now} px before it "
                            f"was let go{h.keep_picture(held, 'drag')}")
            print(f"the box dragged to the bar's end at {end_at}, held: the content stays")
        finally:
            s.run("xdotool", "mouseup", "1")
        try:
            h.wait_for(lambda: h.scrolled_by(h.grab_monster(s, win, pics)[2], pics) == bottom,
                       10, what=f"the content scrolled by {bottom} px")
        except h.TestFailure:
            now = h.scrolled_by(h.grab_monster(s, win, pics)[2], pics)
            raise h.TestFailure(f"the box let go at the bar's end: the content scrolled by "
                                f"{now} px, want {bottom}")
        print(f"let go: the content scrolled by {bottom} px, to the end of the range")
        check(game.poll() is None, f"the game ended while scrolling: {h.tail(game)}")


if __name__ == "__main__":
    h.main(test)
