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
# Seconds the keys may take from the test to the game's handler on a loaded machine: from a
# program of their own, and through the test's own X connection.
KEY_LEAD, XTEST_LEAD = 0.3, 0.05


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
    def __init__(self, session, window, pictures, stamped=False):
        """`stamped`: the session's own X connection takes the pictures, in a few
        milliseconds and stamped with the moment they show; else a picture is as old as
        anything within the look."""
        self.s, self.win, self.pics, self.stamped = session, window, pictures, stamped
        self.seen = []  # monster Lefts in order
        self.seen_when = None  # the moment the last look shows

    def look(self):
        started = time.monotonic()
        if self.stamped:
            self.seen_when, (left, _), shot = h.grab_monster(self.s, self.win, self.pics)
        else:
            shot, (left, _) = h.monster_at(self.s, self.win, self.pics)
            self.seen_when = (started + time.monotonic()) / 2
        self.look_took = time.monotonic() - started
        self.seen.append(left)
        return shot, left

    def figure(self, shot):
        return h.locate(self.pics.figure, shot, [h.MUZZLE])

    def walking_left(self):
        moves = [b - a for a, b in zip(self.seen, self.seen[1:]) if b != a]
        return moves[-1] < 0 if moves else True

    def wait_reach(self, front, timeout=90, lead=KEY_LEAD):
        """Waits until keys sent now, `lead` seconds on their way, find the monster in the
        middle of the stretch where a space bar is a contact and no hit, and gives where it
        then stands.

        Contact with no hit holds while the monster's Left lies within front - 80 and
        front - 17: a walk of 2.5 s. A picture is as old as the look that took it, which on
        a loaded machine is long, so the moment is not waited for but worked out: from a
        picture a little short of the middle of that stretch, the time it takes to walk
        there, with 1.25 s of walk either side for a late picture, a late tick or a late
        key."""
        low, high = front - 80, front - 17
        aim = (low + high) / 2

        def due():
            _, left = self.look()
            seen = self.seen_when
            if len(self.seen) < 2 or self.seen[-1] == self.seen[-2]:
                return False  # which way it walks is not known yet
            ahead = (left - aim) if self.walking_left() else (aim - left)
            # Near enough that a look to come could see it past the middle already.
            if not 0 <= ahead <= MONSTER_SPEED * max(2.0, 2 * self.look_took + 0.5):
                return False
            time.sleep(max(0.0, seen + ahead / MONSTER_SPEED - lead - time.monotonic()))
            return True
        first = len(self.seen)
        h.wait_for(due, timeout, interval=0.02,
                   what=f"the monster to walk towards the figure's front {front}")
        # Where it stands now, on the patrol's 5 px steps as the rules driver counts them.
        at = 5 * round(aim / 5)
        print(f"  monster seen at {self.seen[first:]}, a look taking {self.look_took:.2f} s; "
              f"keys timed for {at}")
        return at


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
