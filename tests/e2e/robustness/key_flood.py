#!/usr/bin/env python3
"""Two floods of 5 000 key-downs each, sent as fast as the X server takes them while the
monster patrols.

The figure is first taken far to the left, out of the monster's reach whatever the monster
does: the flood keeps its Left at -100 or less, so its front (Left + 76) and the fired
beam's tip (Left + 140) stay left of 45, where the strike zone begins at the monster's
leftmost stand (35 + 10) at the most. No key then costs a life, scores or moves the monster, and the
figure's place depends on the keys alone. After each flood a few Right presses bring the
figure's front half into sight at a known place.

A key-down while the monster stands at exactly Left 40 stops its patrol for good, as the
rules want; a flood that lasts across that moment would stop it. So the window is first
scrolled sideways by a turn of the mouse wheel (24 px, no multiple of 5): the monster's
places are then never multiples of 5, it never stands at 40, and it walks through floods of
any length. The rules driver gets the same scroll.

What must hold:
- every key-down reached the rules once: the figure shows where the rules driver puts it
  for the same key codes, and the gauges look as at the start (no contact, no hit);
- the program stays responsive: that final position shows once the keys are in;
- the patrol keeps its pace: without keys about 25 px/s (nearer to it than to its half or
  double), and during the floods no less than half of 25 px/s;
- memory does not grow: the resident size after the second flood is within a few MB of
  that after the first.
"""

import random
import subprocess
import time

from mjtest import xsession as xs
from mjtest.xsession import check

FLOOD = 5000
FAR_LEFT = -100        # the figure's Left during a flood: front -24, fired tip 40
SHOWN_LEFT = -50       # where each flood's end brings it (or up to 9 px further left)
TOP_RANGE = (60, 460)  # keeps the shown part of the figure inside the client area
QUIET_TAIL = 1000      # the last keys of a flood fire no shot, so the beam is shrunk
RSS_GROWTH_KIB = 2048  # heap and X buffers have settled by then; a leak per key adds up
LIVES_GAUGE = (40, 16, 41, 17)   # unscrolled
AMMO_GAUGE = (264, 16, 150, 17)

NOMINAL_PACE = 25.0    # px/s: 5 px every 200 ms
QUIET_BOUNDS = (0.7, 1.4)


class Patrol:
    """The monster's walk as seen in pictures taken now and then. Distance is counted along
    its cycle, so the turns count as walking on; the cycle's ends depend on how far the
    window is scrolled (the walk turns below 40 and above 500 in client coordinates)."""

    def __init__(self, scrolled):
        r = (-scrolled) % 5
        self.residue = r
        self.lo = next(v for v in range(35, 40) if v % 5 == r)
        self.hi = next(v for v in range(501, 506) if v % 5 == r)
        self.cycle = 2 * (self.hi - self.lo)
        self.samples = []   # (time, Left)
        self.phase = None
        self.walked = []    # pixels walked since the previous sample

    def phases(self, left):
        """Where on the cycle (pixels walked since the left turn) the monster stands at this
        Left: once walking right, once walking left."""
        return {(left - self.lo) % self.cycle, (2 * self.hi - self.lo - left) % self.cycle}

    def seen(self, t, left):
        check(self.lo <= left <= self.hi and left % 5 == self.residue,
              f"the monster stands at {left}, off its walk {self.lo}..{self.hi} in steps of "
              f"5: was it hit or reset?")
        if self.phase is None:
            # The patrol starts walking left, and these pictures begin within its first leg.
            self.phase = (2 * self.hi - self.lo - left) % self.cycle
            walked = 0
        else:
            walked, self.phase = min(((p - self.phase) % self.cycle, p)
                                     for p in self.phases(left))
        self.samples.append((t, left))
        self.walked.append(walked)

    def mark(self):
        return len(self.samples)

    def pace(self, since, until=None):
        until = len(self.samples) if until is None else until
        check(until - since >= 2, "too few pictures of the monster to tell its pace")
        t0, t1 = self.samples[since][0], self.samples[until - 1][0]
        return sum(self.walked[since + 1:until]), t1 - t0


def flood_keys(rng, start, count):
    """count key names that move the figure about from start, never right of FAR_LEFT once
    there (and a shot only there), nor out of TOP_RANGE; the place they end at."""
    x, y = start
    keys = []
    letters = "abcdefghijklmnopqrstuvwxyz0123456789"
    for i in range(count):
        if x > FAR_LEFT:
            k = "Left"
        else:
            k = rng.choices(["Left", "Right", "Up", "Down", "space", "letter"],
                            [26, 24, 16, 16, 9, 9])[0]
            if k == "Right" and x + 10 > FAR_LEFT:
                k = "Left"
            if k == "space" and i >= count - QUIET_TAIL:
                k = "letter"
        if k == "Up" and y - 10 < TOP_RANGE[0]:
            k = "Down"
        elif k == "Down" and y + 10 > TOP_RANGE[1]:
            k = "Up"
        if k == "letter":
            k = rng.choice(letters)
        x += {"Left": -10, "Right": 10}.get(k, 0)
        y += {"Up": -10, "Down": 10}.get(k, 0)
        keys.append(k)
    return keys, (x, y)


def codes(keys):
    return [f"key {xs.KEY_CODES[k]}" for k in keys]


def test(args):
    rng = random.Random(args.seed)
    pics = xs.Pictures(args.assets)
    sent = []

    with xs.Session() as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game)
        s.focus(win)

        # One wheel turn to the right over the scene scrolls the content sideways, once the
        # scene shows (a turn before the window is ready goes nowhere).
        xs.monster_at(s, win, pics)
        s.run("xdotool", "mousemove", "--window", str(win), "300", "400", "click", "7")
        scrolled = xs.wait_for(lambda: pics.scrolled_by(s.shot(win)), 5,
                               what="the content to scroll sideways on the wheel")
        check(scrolled % 5, f"the wheel scrolled by {scrolled} px, a multiple of 5: the "
                            f"monster would still stand at 40 now and then")
        commands = [f"scroll {scrolled} 0"]
        patrol = Patrol(scrolled)
        print(f"scrolled sideways by {scrolled} px")

        def look():
            # Through the test's own X connection: the picture is stamped with the moment
            # it shows, which import, slow under load, would blur.
            taken, (left, _), shot = xs.grab_monster(s, win, pics)
            patrol.seen(taken, left)
            check(game.poll() is None, f"the game ended with status {game.returncode}")
            return shot

        def gauges(shot):
            return [shot.crop(x - scrolled, y, w, h) for x, y, w, h in (LIVES_GAUGE, AMMO_GAUGE)]
        at_start = gauges(look())

        # Out of reach first, at FAR_LEFT or a little beyond.
        x = 10 - scrolled
        to_far = ["Left"] * -((FAR_LEFT - x) // 10)
        s.keys(*to_far, delay_ms=5)
        sent += to_far
        place = (x - 10 * len(to_far), 320)

        # The pace without keys, to compare the floods with.
        quiet = patrol.mark()
        deadline = time.monotonic() + 3.5
        while time.monotonic() < deadline:
            look()
        quiet_dist, quiet_time = patrol.pace(quiet)
        quiet_pace = quiet_dist / quiet_time
        print(f"quiet: {quiet_dist} px in {quiet_time:.2f} s ({quiet_pace:.1f} px/s)")
        # The bar for the floods is the nominal pace, not the one measured: a patrol timer
        # started at the wrong interval would lower its own bar. The quiet pace only has to
        # be nearer to the nominal pace than to its half or double (one step either way
        # for where in its period the span began and ended).
        check(QUIET_BOUNDS[0] * NOMINAL_PACE * quiet_time - 5 <= quiet_dist
              <= QUIET_BOUNDS[1] * NOMINAL_PACE * quiet_time + 5,
              f"without keys the monster walked {quiet_dist} px in {quiet_time:.2f} s, "
              f"{quiet_pace:.1f} px/s, far from {NOMINAL_PACE:.0f} px/s")
        reference = NOMINAL_PACE

        rss = []
        for flood in (1, 2):
            keys, place = flood_keys(rng, place, FLOOD)
            show = ["Right"] * ((SHOWN_LEFT - place[0]) // 10)
            place = (place[0] + 10 * len(show), place[1])
            sent += keys
            expected = xs.final_state(args.replay, commands + codes(sent + show))
            check(expected["figure"] == place and expected["lives"] == 4
                  and expected["score"] == 0,
                  f"the flood is meant to stay out of reach, the rules driver says {expected}")

            mark = patrol.mark()
            began = time.monotonic()
            sender = subprocess.Popen(["xdotool", "key", "--delay", "0", *keys], env=s.env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, preexec_fn=xs.die_with_test)
            s.procs.append(sender)
            while sender.poll() is None:
                look()
            check(sender.returncode == 0,
                  f"xdotool failed: {sender.stderr.read().decode(errors='replace')}")
            sent_in = time.monotonic() - began
            s.keys(*show, delay_ms=5)
            sent += show

            def figure_shown():
                hits = pics.figure.find(look(), first_column=-place[0])
                return hits == [place] and hits
            try:
                xs.wait_for(figure_shown, 30, interval=0,
                            what=f"the figure at {place} after flood {flood}")
            except xs.TestFailure:
                found = pics.figure.find(s.shot(win), first_column=-place[0])
                raise xs.TestFailure(
                    f"flood {flood}: the figure shows at {found or 'no place'}, the rules "
                    f"driver puts it at {place} after the same {len(sent)} keys: a key-down "
                    f"was lost or delivered twice")
            settled = time.monotonic() - began
            dist, took = patrol.pace(mark)
            print(f"flood {flood}: {FLOOD} keys sent in {sent_in:.2f} s, figure at {place} "
                  f"after {settled:.2f} s; monster walked {dist} px in {took:.2f} s")
            check(dist >= 0.5 * reference * took,
                  f"flood {flood}: the monster walked {dist} px in {took:.2f} s, less than "
                  f"half of {reference:.1f} px/s: its ticks are starved by the keys")

            shot = look()
            check(gauges(shot) == at_start,
                  f"flood {flood}: the lives or ammunition gauge changed: a contact or a hit "
                  f"counted out of reach")
            time.sleep(0.5)
            rss.append(xs.rss_kib(game.pid))
            print(f"flood {flood}: VmRSS {rss[-1]} KiB")

        growth = rss[1] - rss[0]
        check(growth < RSS_GROWTH_KIB,
              f"the second flood grew the resident size by {growth} KiB "
              f"({rss[0]} -> {rss[1]} KiB)")
        check(game.poll() is None, f"the game ended with status {game.returncode}")


if __name__ == "__main__":
    xs.main(test)
