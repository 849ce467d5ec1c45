#!/usr/bin/env python3
"""A hit, seen on screen: the score gauge rises, the ammunition gauge falls, the monster
jumps to the right.

The figure walks right at Top 320 (each key running the tests, with the monster still far
to the right), then waits for the walking monster to come within reach of a fired beam
(tip at Left + 140) while its front (Left + 76) is still short of the strike zone: the
space bar then counts a hit and no contact. The rules driver, fed the same keys and the
ticks the monster was seen to have walked, says what follows; the screen must show it: the
monster at 700 (or as far as it walked on from there), the ammunition gauge at nine tenths,
the lives gauge full, and, scrolled down to the score row, the score gauge at one hundredth
where it was empty before.
"""

from mjtest import harness as h
from mjtest.harness import check

LIVES_GAUGE = (40, 16, 41, 17)
AMMO_GAUGE = (264, 16, 150, 17)
SCORE_GAUGE = (96, 680, 905, 17)
FRONT, TIP = 76, 140      # from the figure's Left: its front, the fired beam's tip
ZONE = (10, 80)           # the strike zone from the monster's Left
MONSTER_START = 440
RESET_LEFT = 700
LATE = 6                  # steps the monster may walk from a picture to the space bar


def near(a, b, tolerance=40):
    return sum(abs(x - y) for x, y in zip(a, b)) <= tolerance


def fill(shot, gauge, chunk, dy=0):
    """Share of the gauge's middle row inside its frame drawn in the chunk colour."""
    x0, y0, w, hgt = gauge
    y = y0 - dy + hgt // 2
    inner = range(x0 + 2, min(x0 + w - 2, shot.w))
    return sum(1 for x in inner if near(shot.px(x, y), chunk)) / (w - 4)


def wheel_to(s, win, pics, button, want):
    """Turns the mouse wheel over the scene (a turn scrolls 24 px) until the content shows
    scrolled by want."""
    s.run("xdotool", "mousemove", "--window", str(win), "300", "400",
          "click", "--repeat", str(want // 24 + 2 if want else h.CONTENT_HEIGHT // 24),
          "--delay", "20", button)
    h.wait_for(lambda: h.scrolled_by(picture(s, win), pics) == want, 5,
               what=f"the wheel to scroll the content by {want} px")
    return picture(s, win)


def picture(s, win):
    return h.wait_for(lambda: s.grab(win)[0], 5, what="a picture of the window")


def test(args):
    pics = h.Pictures(args.assets)
    with h.Session() as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        s.focus(win)
        _, (m0, _), shot = h.grab_monster(s, win, pics)
        face = shot.px(20, 40)
        bw, bh = h.bars(shot, face)
        client = (0, 0, shot.w - bw, shot.h - bh)
        bottom = h.CONTENT_HEIGHT - client[3]
        lx, ly, lw, lh = LIVES_GAUGE
        chunk = shot.px(lx + lw // 2, ly + lh // 2)
        lives0, ammo0 = fill(shot, LIVES_GAUGE, chunk), fill(shot, AMMO_GAUGE, chunk)
        check(lives0 > 0.9 and ammo0 > 0.9, f"the lives and ammunition gauges are not full at "
                                            f"start ({lives0:.2f}, {ammo0:.2f})")

        # The score gauge is empty before the hit.
        shot = wheel_to(s, win, pics, "5", bottom)
        score0 = fill(shot, SCORE_GAUGE, chunk, bottom)
        check(score0 == 0, f"the score gauge is not empty at start ({score0:.3f})")
        wheel_to(s, win, pics, "4", 0)

        # Park the figure so that the monster, walking in from the right, is still 60 px
        # (more than two seconds' walk) beyond the fired beam's reach when the keys are in.
        _, (m, _), _ = h.grab_monster(s, win, pics)
        check(220 <= m <= m0 <= MONSTER_START, f"the monster should walk in from the right, "
                                               f"seen at {m0} then {m}")
        steps = max(0, (m - 60 - (TIP - ZONE[0]) - 10) // 10)
        left = 10 + 10 * steps
        s.keys(*["Right"] * steps, delay_ms=10)
        codes = ["key 39"] * steps
        parked = h.final_state(args.replay, codes)
        check(parked["figure"] == (left, 320) and parked["lives"] == 4 and parked["score"] == 0,
              f"the rules driver parks the figure otherwise: {parked}")

        # In reach of the fired tip, and LATE steps (the time between the picture and the
        # space bar) from where the front would be in the zone too.
        low, high = left + TIP - ZONE[1], left + TIP - ZONE[0]
        clear = left + FRONT - ZONE[0] + 5
        aim = (max(low, clear) + 5 * LATE, high - 5)

        def in_reach():
            _, (m, _), _ = h.grab_monster(s, win, pics)
            return aim[0] <= m <= aim[1] and m
        at = h.wait_for(in_reach, 30, interval=0.01,
                        what=f"the monster within {aim[0]}..{aim[1]}")
        s.keys("space")
        print(f"figure at {left},320, monster seen at {at}, space bar")

        # First what the screen shows, then whether the rules driver agrees.
        def jumped():
            shot, _ = s.grab(win, client)
            for j in range(30):
                if shot is not None and pics.monster.matches(shot, RESET_LEFT - 5 * j, 120):
                    return (RESET_LEFT - 5 * j, 120), shot
            return None
        (mx, my), shot = h.wait_for(jumped, 5, interval=0.01,
                                    what="the monster to show at 700 or walked on from there")
        print(f"the monster shows at {mx},{my} after the hit")
        check(not pics.monster.find(shot), f"the monster still shows where it was as well: "
                                           f"{pics.monster.find(shot)}")

        # The ticks walked by the picture before the space bar, and up to LATE more before
        # the key arrived; then up to thirty on from the hit.
        ticks = (MONSTER_START - at) // 5
        futures = {}
        for late in range(LATE + 1):
            run = codes + ["tick2"] * (ticks + late) + ["key 32"]
            walk = [st for st in h.replay(args.replay, run + ["tick2"] * 30)
                    if isinstance(st, dict)][-31:]
            state = walk[0]
            check(state["score"] == 1 and state["ammo"] == 9 and state["lives"] == 4
                  and state["monster"] == (RESET_LEFT, 120),
                  f"with the monster at {at - 5 * late} the rules driver counts no clean hit: "
                  f"{state}")
            for walked in walk:
                futures.setdefault(walked["monster"], walked)
        check((mx, my) in futures, f"the monster shows at {mx},{my}, where the rules driver "
                                   f"never puts it after the hit: {sorted(futures)}")
        state = futures[(mx, my)]
        ammo, lives = fill(shot, AMMO_GAUGE, chunk), fill(shot, LIVES_GAUGE, chunk)
        check(abs(ammo - ammo0 * state["ammo"] / 10) < 0.04,
              f"the ammunition gauge shows {ammo / ammo0:.2f} of full, the rules driver has "
              f"{state['ammo']} of 10")
        check(abs(lives - lives0) < 0.04, f"the lives gauge changed ({lives0:.2f} -> "
                                          f"{lives:.2f}): a contact counted")

        shot = wheel_to(s, win, pics, "5", bottom)
        score = fill(shot, SCORE_GAUGE, chunk, bottom)
        # One hundredth of the gauge is 9 px; its chunk's rounded ends are drawn in other
        # shades, so that only a few of those show the chunk's own colour.
        drawn = round(score * (SCORE_GAUGE[2] - 4))
        check(state["score"] == 1 and 1 <= drawn <= 13,
              f"the score gauge shows {drawn} px filled, the rules driver has "
              f"{state['score']} of 100 (9 px){h.keep_picture(shot, 'score')}")
        print(f"ammunition {ammo0:.2f} -> {ammo:.2f} of full, score gauge 0 -> {drawn} px")
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")


if __name__ == "__main__":
    h.main(test)
