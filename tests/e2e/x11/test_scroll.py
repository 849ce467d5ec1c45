#!/usr/bin/env python3
"""The vertical scroll bar, clicked where it shows, brings the score row into view.

At the stored size the content (697 px high, the score gauge's bottom edge) is taller than
the client area, so the score row (the label "Score" at Top 664, its gauge at 680) lies
below the visible part. The bars are found in the pixels at the right and bottom edges of
the window (a bar is wherever the plain window colour stops); then

--case arrow: each click on the vertical bar's lower arrow scrolls the content 8 px up, until
  the bottom of the content shows;
--case page: one click on the bar's track below its box scrolls by the client's height, as
  far as the content goes.

How far the content scrolled is read from where the background picture shows; once at the
bottom, the label and the gauge show where they then stand: the label's text on the window
colour, the gauge's frame across the window.
"""

from mjtest import harness as h
from mjtest.harness import check

LABEL3 = (96, 664, 28, 13)
PROGRESSBAR3 = (96, 680, 905, 17)
LINE_STEP = 8


def click(s, win, x, y):
    s.run("xdotool", "mousemove", "--window", str(win), str(x), str(y), "click", "1")


def test(args):
    case = args.case or "arrow"
    check(case in ("arrow", "page"), f"no such case {case}")
    pics = h.Pictures(args.assets)
    with h.Session() as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        _, _, shot = h.grab_monster(s, win, pics)
        face = shot.px(20, 40)
        bw, bh = h.bars(shot, face)
        print(f"client {shot.w}x{shot.h}: vertical bar {bw} px wide, horizontal {bh} px high")
        check(8 <= bw <= 40, f"no vertical bar of a plausible width at the window's right edge "
                             f"({bw} px){h.keep_picture(shot, 'bars')}")
        check(8 <= bh <= 40, f"no horizontal bar of a plausible height at the window's bottom "
                             f"edge ({bh} px){h.keep_picture(shot, 'bars')}")
        extent = shot.h - bh
        check(extent < PROGRESSBAR3[1], f"the score gauge shows at start: the client area is "
                                        f"{extent} px high")
        check(h.scrolled_by(shot, pics) == 0, "the content is scrolled at start")
        bottom = h.CONTENT_HEIGHT - extent

        # The lower arrow is the bar's last square above the corner; the track above it.
        x = shot.w - (bw + 1) // 2
        at = shot.h - bh - bw // 2 if case == "arrow" else shot.h - bh - bw - 10
        seen = [0]
        while seen[-1] < bottom and len(seen) <= bottom // LINE_STEP + 2:
            click(s, win, x, at)
            want = min(bottom, seen[-1] + (LINE_STEP if case == "arrow" else extent))
            try:
                h.wait_for(lambda: h.scrolled_by(h.grab_monster(s, win, pics)[2], pics) == want,
                           5, what=f"the content scrolled by {want} px")
            except h.TestFailure:
                now = h.scrolled_by(h.grab_monster(s, win, pics)[2], pics)
                raise h.TestFailure(f"a click on the vertical bar at {x},{at} scrolled the "
                                    f"content to {now} px, want {want} (after {seen})")
            seen.append(want)
        print(f"scrolled by {seen}")

        _, _, shot = h.grab_monster(s, win, pics)
        lx, ly, lw, lh = LABEL3
        ly -= bottom
        label = [shot.px(x, y) for y in range(ly, ly + lh) for x in range(lx, lx + lw)]
        dark = sum(1 for p in label if sum(p) < 3 * 100)
        check(dark >= 20 and all(p == face or sum(p) < 3 * 240 for p in label),
              f"the label \"Score\" does not show at {lx},{ly}: {dark} dark pixels"
              f"{h.keep_picture(shot, 'score')}")
        gx, gy, _, gh = PROGRESSBAR3
        gy -= bottom
        check(gy + gh <= extent, f"the score gauge ends below the client area ({gy + gh})")
        # The frame's top and bottom edges run straight across the visible part, in one
        # colour that is not the window's; the left edge is drawn top to bottom.
        right = shot.w - bw
        edges = {shot.crop(x, y, 1, 1) for y in (gy, gy + gh - 1) for x in range(gx + 4, right)}
        left = {shot.crop(gx, y, 1, 1) for y in range(gy + 2, gy + gh - 2)}
        check(len(edges) == 1 and face not in edges and face not in left,
              f"the score gauge's frame does not show at {gx},{gy}{h.keep_picture(shot, 'score')}")
        print(f"the score row shows at Top {ly} and {gy}")


if __name__ == "__main__":
    h.main(test)
