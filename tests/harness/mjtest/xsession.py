"""The robustness checks' own part of their fixture: the resident size from /proc, where
the scrolled content shows, the key codes the rules get, and losing a game quickly. The
rest (a private X server per check, the game on it, pictures, the rules driver) is the
shared harness, seen through this module too.
"""

from mjtest import xharness
from mjtest.xharness import *  # noqa: F401,F403


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise TestFailure(f"no VmRSS for process {pid}")


# The figure's muzzle, in the figure's picture: the beam covers it at start.
MUZZLE = (57, 20, 19, 13)


class Pictures(xharness.Pictures):
    def scrolled_by(self, shot):
        """How far the content shows scrolled to the right: where a row of the background
        across its first white dash stands (above the monster's and the figure's rows),
        against its stored place."""
        row = 60
        patch = self.background.crop(0, row, 120, 1)
        check(len(set(patch[i:i + 3] for i in range(0, len(patch), 3))) > 1,
              "the background's row across the first dash is of one colour")
        x0, y0 = self.BACKGROUND_AT
        found = [dx for dx in range(0, x0 + 1) if shot.crop(x0 - dx, y0 + row, 120, 1) == patch]
        check(len(found) == 1, f"the background's row {row} shows at scroll {found}")
        return found[0]

    def whole_scene(self, shot):
        """Whether the shot shows the scene at start in full: the background's row across
        its first dash in its stored place, and the figure (but its muzzle, where the beam
        lies at start) and the monster each once."""
        x0, y0 = self.BACKGROUND_AT
        row = 60
        if shot.w < x0 + 120 or shot.h <= y0 + row:
            return False
        return (shot.crop(x0, y0 + row, 120, 1) == self.background.crop(0, row, 120, 1)
                and len(self.figure.find(shot, ignore=(MUZZLE,))) == 1 and len(self.monster.find(shot)) == 1)


def wait_whole_scene(session, window, pictures, timeout):
    """Waits for the window's first full frame of the scene: a window that is mapped may
    show nothing of its content yet, above all under valgrind."""
    return wait_for(lambda: pictures.whole_scene(session.shot(window)), timeout, interval=0.2,
                    what="the first full frame of the scene")


# Virtual-key codes the rules get for the keys the checks press.
KEY_CODES = {"Left": 37, "Up": 38, "Right": 39, "Down": 40, "space": 32}
for _c in "abcdefghijklmnopqrstuvwxyz":
    KEY_CODES[_c] = ord(_c.upper())
for _c in "0123456789":
    KEY_CODES[_c] = ord(_c)


def lose_quickly(session, window, pictures, timeout=30):
    """Loses the game with four contacts and no hit, and returns the lost box's window.

    The figure stays at Top 320, below the throw-back band. It is parked with its front F
    ahead of the monster walking in from the right (no key on the way reaches the strike
    zone with the front or with the beam's tip, front + 7 with the stored beam), then
    waits for the monster to come within F - 80 .. F - 17: there a space bar is a contact
    (front within the zone) but no hit (the fired beam's tip, front + 64, is past it), and
    four of them use up the lives.
    """
    _, (m0, _) = monster_at(session, window, pictures)
    _, (m1, _) = monster_at(session, window, pictures)
    check(m1 <= m0 and m1 >= 200,
          f"the monster should still walk in from the right at the start, seen at {m0}, {m1}")
    # 40 px of room: the monster may walk seven ticks before the last Right is in.
    front = 86 + max(0, (m1 - 40 - 86) // 10) * 10
    steps = (front - 86) // 10
    session.keys(*["Right"] * steps, delay_ms=5)

    def in_reach():
        _, (m, _) = monster_at(session, window, pictures)
        # One tick's walk of margin on each side for the time between look and keys.
        return front - 75 <= m <= front - 22
    wait_for(in_reach, timeout, interval=0.02,
             what=f"the monster within reach of the figure's front {front}")
    session.keys("space", "space", "space", "space", delay_ms=15)
    return session.wait_window("monsterjagd", timeout=10)
