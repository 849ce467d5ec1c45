"""The timers' periods seen on screen: shots and patrol steps timed on a window showing the
start scene, and what a window shows once it is seen again after a while out of sight.
Shared by the X11 test of the timers and the Windows build's; the browser's takes its
tolerances (python3 -m mjtest.timing prints them).
"""

import time

from mjtest import harness as h
from mjtest.harness import check

PATROL_SPAN = 4.0  # s over which the steps are counted: 20 steps
ATTEMPTS = 3
HIDDEN_FOR = 3.0   # s the window stays out of sight: 15 steps
AFTER_SHOWN = 0.5  # s the beam's rectangle is watched once the window shows again


def beam_strip(args, pics):
    """Where the first shot from the start shows, as the rules driver has it, and the flame
    texture's pixels it must show there."""
    firing = h.final_state(args.replay, ["key 32"])
    lx, ly, lw = firing["beam"]
    check(firing["figure"] == (10, 320) and lw == 70 and firing["score"] == 0
          and firing["lives"] == 4, f"the rules driver fires otherwise: {firing}")
    return (lx, ly, lw, pics.BEAM_HEIGHT), pics.flame.crop(0, 0, lw, pics.BEAM_HEIGHT)


def fire(s, win, rect, strip):
    """The space bar, and the moments the strip first showed and first showed no more."""
    sender = s.spawn(["xdotool", "key", "space"])
    try:
        return h.watch_beam(s, win, rect, strip)
    finally:
        sender.wait(timeout=10)


def shot_lifetimes(s, win, rect, strip):
    seen = []
    for _ in range(ATTEMPTS + 1):
        shown, gone = fire(s, win, rect, strip)
        seen.append(gone - shown)
        if h.period_fits(seen[-1], h.SHOT_PERIOD):
            break
    return seen


def patrol_steps(s, win, pics):
    """Steps counted over one span, the span's length and the Lefts seen."""
    lefts, first, last = [], None, None
    end = time.monotonic() + PATROL_SPAN
    while time.monotonic() < end:
        taken, (left, top), _ = h.grab_monster(s, win, pics)
        check(top == 120, f"the monster stands at Top {top}")
        lefts.append(left)
        first = first or taken
        last = taken
        time.sleep(0.1)
    ticks = h.follows_patrol(lefts)
    check(ticks is not None, f"the monster left its patrol path: {lefts}")
    return ticks[-1] - ticks[0], last - first, lefts


def check_periods(s, win, rect, strip, pics):
    """Shots and patrol steps timed on the window `win` (the beam's place `rect` in it),
    which shows the start scene and has the keyboard focus. Shared with the Windows build's
    test."""
    lifetimes = shot_lifetimes(s, win, rect, strip)
    shown = ", ".join(f"{t * 1000:.0f}" for t in lifetimes)
    print(f"shots lasted {shown} ms")
    check(any(h.period_fits(t, h.SHOT_PERIOD) for t in lifetimes),
          f"no shot of {len(lifetimes)} lasted about 100 ms: {shown} ms")

    spans = []
    for _ in range(ATTEMPTS):
        steps, took, lefts = patrol_steps(s, win, pics)
        fit, (low, high) = h.ticks_fit(steps, took, h.PATROL_PERIOD)
        spans.append(f"{steps} in {took:.2f} s")
        print(f"monster: {steps} steps in {took:.2f} s ({lefts[0]} -> {lefts[-1]}), "
              f"{low:.1f} to {high:.1f} fit 200 ms")
        # Steps come late under load but never early: too many is wrong at once.
        check(steps <= high, f"the monster walked {steps} steps in {took:.2f} s: faster "
                             f"than a step per 200 ms")
        if fit:
            return
    raise h.TestFailure(f"the monster walked too slowly for a step per 200 ms in "
                        f"every span: {'; '.join(spans)}")


def check_expired(s, win, rect, strip, pics, how, left0, before):
    """Once the window shows again after being out of sight for a while: the shot fired
    before has expired meanwhile and the monster has walked on as the time allows, from
    Left left0 seen at the moment before. Shared with the Windows build's test."""
    # The first pictures may show what the window system left there before the game
    # repaints; none may show the beam.
    end = time.monotonic() + AFTER_SHOWN
    while time.monotonic() < end:
        shot, _ = s.grab(win, rect)
        check(shot is None or shot.data != strip,
              f"the beam shows after the window was {how} for {HIDDEN_FOR} s: the shot "
              f"did not expire meanwhile")
    after, (left1, _), _ = h.grab_monster(s, win, pics, tries=100)

    ticks = h.follows_patrol([left0, left1])
    check(ticks is not None, f"the monster left its patrol path: {left0} -> {left1}")
    steps = ticks[1] - ticks[0]
    fit, (low, high) = h.ticks_fit(steps, after - before, h.PATROL_PERIOD)
    print(f"monster {left0} -> {left1}: {steps} steps in {after - before:.2f} s "
          f"({low:.1f} to {high:.1f} fit)")
    check(fit, f"the monster walked {steps} steps in {after - before:.2f} s with the window "
               f"{how} for {HIDDEN_FOR} s of them: {low:.1f} to {high:.1f} fit a step per "
               f"200 ms")


def tolerances():
    """What a period is held to, for a test that is no Python of its own (the browser's)."""
    return {"patrol_period": h.PATROL_PERIOD, "shot_period": h.SHOT_PERIOD,
            "bounds": list(h.PERIOD_BOUNDS), "patrol_span": PATROL_SPAN,
            "attempts": ATTEMPTS}


if __name__ == "__main__":
    import json
    print(json.dumps(tolerances()))
