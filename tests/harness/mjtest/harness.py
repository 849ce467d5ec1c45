"""The end-to-end tests' own part of their fixture: how the scene stacks the game's
pictures, where the figure's muzzle is, and the monster's patrol path. The rest (a private
X server per test, the game on it, pictures, the rules driver) is the shared harness,
seen through this module too.
"""

import time

from mjtest import xharness
from mjtest.xharness import *  # noqa: F401,F403


class Pictures(xharness.Pictures):
    """The game's pictures and how the scene stacks them, to work out what a client pixel
    must show for a given state of the scene."""

    BEAM_HEIGHT = 9

    def __init__(self, assets):
        super().__init__(assets)
        self._figure_px = {(x, y): c for x, y, c in self.figure.opaque}
        self._monster_px = {(x, y): c for x, y, c in self.monster.opaque}

    def expected(self, x, y, state, face):
        """What the client pixel (x, y) shows: window, background, figure, beam, monster."""
        colour = face
        bx, by = self.BACKGROUND_AT
        if 0 <= x - bx < self.background.w and 0 <= y - by < self.background.h:
            colour = self.background.px(x - bx, y - by)
        fx, fy = state["figure"]
        colour = self._figure_px.get((x - fx, y - fy), colour)
        lx, ly, lw = state["beam"]
        if 0 <= x - lx < min(lw, self.flame.w) and 0 <= y - ly < self.BEAM_HEIGHT:
            colour = self.flame.px(x - lx, y - ly)
        if "monster" in state:
            mx, my = state["monster"]
            colour = self._monster_px.get((x - mx, y - my), colour)
        return colour

    def picture(self, rect, state, face):
        """The pixels the rectangle x, y, w, h shows for a state, as a grab of it gives
        them: to tell a state from a picture in microseconds."""
        x0, y0, w, h = rect
        return b"".join(self.expected(x, y, state, face)
                        for y in range(y0, y0 + h) for x in range(x0, x0 + w))

    def mismatches(self, shot, rect, state, face):
        x0, y0, w, h = rect
        bad = []
        for y in range(max(y0, 0), min(y0 + h, shot.h)):
            for x in range(max(x0, 0), min(x0 + w, shot.w)):
                if shot.px(x, y) != self.expected(x, y, state, face):
                    bad.append((x, y))
        return bad


# The figure's muzzle, where the beam covers it; the figure is searched for without it.
MUZZLE = (57, 20, 19, 13)


def locate(sprite, shot, ignore=()):
    hits = sprite.find(shot, ignore)
    return hits[0] if len(hits) == 1 else None


# The patrol from the start in an unscrolled window: 440 down to 35 in 81 ticks, then
# back and forth between 35 and 505, 188 ticks a round.
PATROL_START, PATROL_LOW, PATROL_HIGH = 440, 35, 505
_TO_LOW = (PATROL_START - PATROL_LOW) // 5
_LEG = (PATROL_HIGH - PATROL_LOW) // 5


def patrol_ticks(left, rounds=4):
    """The tick counts at which the patrol, never hit, stands at Left left."""
    ticks = []
    if (PATROL_START - left) % 5 == 0 and PATROL_LOW <= left <= PATROL_START:
        ticks.append((PATROL_START - left) // 5)
    if (left - PATROL_LOW) % 5 == 0 and PATROL_LOW <= left <= PATROL_HIGH:
        for r in range(rounds):
            base = _TO_LOW + 2 * _LEG * r
            ticks.append(base + (left - PATROL_LOW) // 5)
            ticks.append(base + _LEG + (PATROL_HIGH - left) // 5)
    return sorted(set(ticks))


def follows_patrol(lefts):
    """Whether monster Lefts seen one after another fit the patrol walked forward in time;
    returns the tick counts matched, or None."""
    matched, last = [], 0
    for left in lefts:
        later = [t for t in patrol_ticks(left) if t >= last]
        if not later:
            return None
        last = later[0]
        matched.append(last)
    return matched


# The timers' periods, and how far a period seen end to end may stray from them: a tick
# comes late on a loaded machine, never early, and the bounds are each nearer to the
# nominal period than to its half or its double, so a timer started at the wrong interval
# shows as such while load alone does not.
PATROL_PERIOD = 0.2
SHOT_PERIOD = 0.1
PERIOD_BOUNDS = (0.7, 1.4)


def period_fits(seen, period):
    """Whether a span seen to last one period fits it."""
    return PERIOD_BOUNDS[0] * period <= seen <= PERIOD_BOUNDS[1] * period


def ticks_fit(ticks, elapsed, period):
    """Whether a count of ticks over elapsed seconds fits the period, one tick either way
    for where in its period the span began and ended; and what was expected."""
    expected = elapsed / period
    low, high = expected / PERIOD_BOUNDS[1] - 1, expected / PERIOD_BOUNDS[0] + 1
    return low <= ticks <= high, (low, high)


def watch_beam(session, window, rect, strip, timeout=3.0):
    """Watches the beam's rectangle from now on until the strip has shown and gone again;
    the moments of the first picture with it and of the first without it after that."""
    deadline = time.monotonic() + timeout
    shown = None
    while time.monotonic() < deadline:
        shot, taken = session.grab(window, rect)
        if shot is None:
            continue
        if shot.data == strip:
            shown = shown or taken
        elif shown:
            return shown, taken
    raise TestFailure("the beam " + ("did not go within" if shown else "did not show within")
                      + f" {timeout} s")


# The content's bottom edge at start, the score gauge's.
CONTENT_HEIGHT = 697
# A row of the background picture and the columns of it looked for: brown and green earth,
# clear of the figure and the monster, and seen at any vertical scroll up to the range's end.
BACKGROUND_ROW, BACKGROUND_COLUMNS = 500, (310, 340)


def scrolled_by(shot, pics):
    """How far the content shows scrolled down, from where the background picture shows."""
    bx, by = pics.BACKGROUND_AT
    c0, cw = BACKGROUND_COLUMNS
    want = pics.background.crop(c0, BACKGROUND_ROW, cw, 1)
    found = [dy for dy in range(0, CONTENT_HEIGHT)
             if 0 <= by + BACKGROUND_ROW - dy < shot.h
             and shot.crop(bx + c0, by + BACKGROUND_ROW - dy, cw, 1) == want]
    check(len(found) == 1, f"the background's row {BACKGROUND_ROW} shows at scrolls {found}"
                           f"{keep_picture(shot, 'scroll')}")
    return found[0]


def bars(shot, face):
    """The vertical bar's width and the horizontal bar's height: how far from the right (the
    bottom) edge the window colour stops, along a row (a column) where the scene has
    nothing to draw."""
    width = next((n for n in range(shot.w) if shot.px(shot.w - 1 - n, 5) == face), shot.w)
    height = next((n for n in range(shot.h) if shot.px(5, shot.h - 1 - n) == face), shot.h)
    return width, height
