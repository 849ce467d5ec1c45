"""Losing the Windows build under Wine: four contacts with the figure parked below the
throw-back band, until the lost box shows. Shared by the Wine tests that need the lost box.
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

FIGURE = (250, 320)
FRONT = FIGURE[0] + 76

def lives(s):
    return w.gauges(s.probe("main"))[0][6]


def lose(s, game, win, pics, replay):
    """Walks the figure to FIGURE, below the throw-back band, and lets the monster walk into
    reach; there each space bar widens the beam past the strike zone, so it counts a
    contact and no hit: four of them lose."""
    steps = (FIGURE[0] - 10) // 10
    s.keys(*["Right"] * steps, delay_ms=20)
    want = h.final_state(replay, ["key 39"] * steps)
    check(want["figure"] == FIGURE, f"the rules driver walks elsewhere: {want}")
    h.wait_for(lambda: h.locate(pics.figure, s.shot(win), [h.MUZZLE]) == FIGURE, 10,
               what=f"the figure at {FIGURE}")

    def in_reach():
        _, (left, _) = h.monster_at(s, win, pics)
        check(left >= FRONT - 80, f"the monster passed by (Left {left}) unseen")
        return left <= FRONT - 20
    h.wait_for(in_reach, 60, interval=0.05, what="the monster to walk into reach")
    s.keys("space", "space", "space", "space", delay_ms=10)
    try:
        return h.wait_for(lambda: (lambda b: b if b[0] else None)(w.boxes(s)), 15,
                          what="the lost box")
    except h.TestFailure:
        raise h.TestFailure(f"no lost box after four space bars in contact: {lives(s)} lives "
                            f"left, the monster at {h.monster_at(s, win, pics)[1]}")
