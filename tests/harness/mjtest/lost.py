"""Losing on the Qt build: the lives gauge read from a picture, the lost box's button, the
monster watched into the figure's reach, and the keys kept out while the box shows. Shared
by the X11 test of losing and the Wayland tests.
"""

import time

from mjtest import harness as h
from mjtest.harness import check

FIGURE_LEFT_MAX = 250
LIVES_GAUGE = (40, 16, 41, 17)
MONSTER_SPEED = 25  # px/s: 5 px every 200 ms


def button_offset(box):
    """How far the box's button (what is drawn in its lower half) sits right of centre."""
    bg = box.px(1, 1)
    xs = [x for y in range(box.h // 2, box.h - 2) for x in range(2, box.w - 2)
          if box.px(x, y) != bg]
    check(xs, "the lost box shows no button in its lower half")
    return (min(xs) + max(xs) + 1) / 2 - box.w / 2, (min(xs), max(xs))


def lives_fill(shot, chunk=None):
    """Share of the lives gauge's middle row drawn in the bar's chunk colour, which is taken
    from the middle of the full gauge at start when not given."""
    x0, y0, w, hgt = LIVES_GAUGE
    y = y0 + hgt // 2
    if chunk is None:
        chunk = shot.px(x0 + w // 2, y)
    inner = range(x0 + 2, x0 + w - 2)
    near = sum(1 for x in inner
               if sum(abs(a - b) for a, b in zip(shot.px(x, y), chunk)) <= 40)
    return near / len(inner)


class Scene:
    def __init__(self, session, window, pictures):
        self.s, self.win, self.pics = session, window, pictures
        self.seen = []  # monster Lefts in order

    def look(self):
        started = time.monotonic()
        shot, (left, _) = h.monster_at(self.s, self.win, self.pics)
        self.look_took = time.monotonic() - started
        self.seen.append(left)
        return shot, left

    def figure(self, shot):
        return h.locate(self.pics.figure, shot, [h.MUZZLE])

    def walking_left(self):
        moves = [b - a for a, b in zip(self.seen, self.seen[1:]) if b != a]
        return moves[-1] < 0 if moves else True

    def wait_reach(self, front, timeout=60):
        """Waits until a space bar pressed now is a contact and no hit."""
        def in_reach():
            _, left = self.look()
            low, high = front - 80, front - 17
            # How far the monster may walk from the picture to the last key of a batch
            # being handled: a picture as old as the look took, twice over for a loaded
            # machine, and the keys themselves.
            margin = 10 + MONSTER_SPEED * (2 * self.look_took + 0.3)
            if self.walking_left():
                return low + margin <= left <= high
            return low <= left <= high - margin
        first = len(self.seen)
        h.wait_for(in_reach, timeout, interval=0.02,
                   what=f"the monster to come within reach of the figure's front {front}")
        print(f"  monster seen at {self.seen[first:]}, a look taking {self.look_took:.2f} s")
        return self.seen[-1]


def keys_stay_out_under_box(s, scene, left, box_up, how="box"):
    """While the lost box shows, arrow keys do not reach the main window, but timers and
    repaints go on: the monster walks, the figure parked at (left, 320) stays."""
    s.keys("Right", "Left", "Left", "Down")
    walked = scene.seen[-1]
    h.wait_for(lambda: scene.look()[1] != walked, 5,
               what="the monster to walk on while the lost box shows")
    time.sleep(0.3)
    shot, _ = scene.look()
    check(scene.figure(shot) == (left, 320),
          f"keys with the focus on the {how} moved the figure under the lost box: "
          f"{scene.figure(shot)}")
    check(box_up(), "the lost box went away by itself")
