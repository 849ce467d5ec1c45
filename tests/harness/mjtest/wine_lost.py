"""Losing the Windows build under Wine: contacts with the figure parked below the throw-back
band, until the lost box shows. Shared by the Wine tests that need the lost box.

The monster walks through the figure's reach in a few seconds; on a busy machine keys can
come so late that it has walked out again. Keys that come late as it walks left do nothing
(the wide beam's tip lies beyond the monster's strike zone there, the figure's front short
of it), so the moment is picked as the monster enters the reach walking left, with the most
room, and a pass that counted less than it should is followed by the next.
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

FIGURE = (250, 320)
FRONT = FIGURE[0] + 76
# The monster's Lefts at which a space bar's key-down counts a contact and no hit.
REACH = (FRONT - 80, FRONT - 17)
PASSES = 3


def lives(s):
    return w.gauges(s.probe("main"))[0][6]


def walk_to_figure(s, win, pics, replay):
    """The figure walked to FIGURE, below the throw-back band."""
    steps = (FIGURE[0] - 10) // 10
    s.keys(*["Right"] * steps, delay_ms=20)
    want = h.final_state(replay, ["key 39"] * steps)
    check(want["figure"] == FIGURE, f"the rules driver walks elsewhere: {want}")
    h.wait_for(lambda: h.locate(pics.figure, s.shot(win), [h.MUZZLE]) == FIGURE, 10,
               what=f"the figure at {FIGURE}")


def entering_reach(s, win, pics):
    """Waits for the monster to step into the figure's reach walking left, so that it has the
    whole reach still to cross, and a key that comes late finds it further left, where it
    counts nothing. (Walking right, a late key would find it where the wide beam hits.)"""
    low, high = REACH
    seen = [None]

    def entered():
        _, (left, _) = h.monster_at(s, win, pics)
        was, seen[0] = seen[0], left
        return was is not None and left < was and low + 20 <= left <= high - 3
    h.wait_for(entered, 120, interval=0.05, what="the monster to walk left into reach")


def in_contact(s, win, pics, keys, counted):
    """Sends the keys as the monster enters reach, pass after pass, until counted(lives
    before, lives after) says they all came in time. Keys that counted a hit, or took some
    lives but not as counted wants, fail at once."""
    for attempt in range(PASSES):
        before = lives(s)
        score = w.gauges(s.probe("main"))[2][6]
        entering_reach(s, win, pics)
        s.keys(*keys, delay_ms=10)
        try:
            h.wait_for(lambda: counted(before, lives(s)), 5, what=f"{keys} in contact")
            return
        except h.TestFailure:
            facts = w.gauges(s.probe("main"))
            after, hits = facts[0][6], facts[2][6] - score
            check(hits == 0, f"{keys} in contact counted {hits} hits")
            check(after == before, f"{keys} in contact took {before - after} of {before} lives")
            print(f"{keys} came after the monster had left reach (pass {attempt + 1}); "
                  "on its next pass again")
    raise h.TestFailure(f"{keys} never came while the monster was in reach, in {PASSES} "
                        f"passes")


def spend_lives(s, win, pics):
    """As many space bars as lives are left, as the monster enters reach, pass after pass
    until none is left. The boxes, once the lost box shows."""
    for attempt in range(PASSES):
        left = lives(s)
        entering_reach(s, win, pics)
        s.keys(*["space"] * left, delay_ms=10)
        try:
            h.wait_for(lambda: lives(s) == 0, 5, what="the last life to go")
            break
        except h.TestFailure:
            print(f"{left - lives(s)} of {left} space bars came while the monster was in "
                  f"reach (pass {attempt + 1}); on its next pass again")
    else:
        raise h.TestFailure(f"no lost box from space bars in contact in {PASSES} passes: "
                            f"{lives(s)} lives left, the monster at "
                            f"{h.monster_at(s, win, pics)[1]}")
    return h.wait_for(lambda: (lambda b: b if b[0] else None)(w.boxes(s)), 15,
                      what="the lost box")


def lose(s, game, win, pics, replay):
    """Walks the figure to FIGURE and lets the monster walk into reach; there each space
    bar widens the beam past the strike zone, so it counts a contact and no hit: as many of
    them as lives are left lose. The boxes, once the lost box shows."""
    walk_to_figure(s, win, pics, replay)
    return spend_lives(s, win, pics)
