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

import harness as h
from harness import check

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


def periods(args, pics):
    with h.Session() as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        s.focus(win)
        h.grab_monster(s, win, pics)
        rect, strip = beam_strip(args, pics)
        check_periods(s, win, rect, strip, pics)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")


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


def out_of_sight(args, pics, how):
    with h.Session(window_manager=True, quick_iconify=True) as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        s.focus(win)
        rect, strip = beam_strip(args, pics)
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
        time.sleep(HIDDEN_FOR)  # what is checked is what happens while nothing is seen
        if cover is None:
            s.run("xdotool", "windowactivate", "--sync", str(win))
        else:
            s.xlib().destroy(cover)

        check_expired(s, win, rect, strip, pics, how, left0, before)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")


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
