#!/usr/bin/env python3
"""The real game starts, takes real key presses and shows what the rules make of them.

Each key is sent as a real key press to the focused window; after each the screen must show
exactly the scene that the headless rules driver prints for the same key codes: the figure
where the rules put it, and the beam as the right piece of the flame texture at the muzzle.
The monster walks on meanwhile; it is located in every picture instead of predicted.
"""

import time

import harness as h
from harness import check

OUTER = (185, 113, 731, 641)

# Key presses in order, with the key codes the rules must see for them. Tab goes first
# of all: before any other key the 13x9 flame piece stands at 67,344, and a Tab that wrongly
# reached the rules would pin it to the muzzle at 80,340. Until the first shot that piece
# shows where each key pins the beam.
STEPS = [
    ("Tab", [], "Tab is the window's focus navigation and must not reach the rules"),
    ("shift", [16], "a key that moves nothing still pins the beam to the muzzle"),
    ("Right", [39], "the right arrow moves the figure 10 px right"),
    ("Right", [39], "the right arrow moves the figure 10 px right"),
    ("Down", [40], "the down arrow moves the figure 10 px down"),
    ("Up", [38], "the up arrow moves the figure 10 px up"),
    ("space", [32], "the first shot replaces the 13x9 piece by the 70x9 strip at the muzzle"),
    ("space", [32], "a shot after the first has gone shows the strip again"),
    ("Tab", [], "Tab leaves figure and beam alone after moves too"),
    ("shift+Tab", [16], "of Shift+Tab only the Shift reaches the rules, which changes nothing"),
]


class Watcher:
    def __init__(self, session, window, pictures):
        self.s, self.win, self.pics = session, window, pictures
        self.walk = []  # (time, monster Left) as seen
        self.face = None

    def look(self):
        shot, monster = h.monster_at(self.s, self.win, self.pics)
        if self.face is None:
            # A spot of plain window background left of the scene picture.
            self.face = shot.px(20, 40)
        left, top = monster
        check(top == 120, f"the monster stands at Top {top}, not 120")
        check(h.patrol_ticks(left), f"the monster's Left {left} is off its patrol path")
        self.walk.append((time.monotonic(), left))
        return shot, monster

    def wait_clear(self, codes, key_code, margin=50, timeout=40):
        """Waits until pressing the key cannot count a hit or a contact: this test is about
        moves and the beam, and the monster must stay on its path. The beam's tip and the
        figure's front after the key come from the rules driver; the monster must be clear
        of their strike zones (Left + 10 to Left + 80) by the distance it may walk before
        the key arrives: two seconds' walk, as a shot's burst of pictures starts slowly on a
        loaded machine."""
        after = h.final_state(self.replay, codes + [f"key {key_code}"])
        tip = after["beam"][0] + after["beam"][2]
        front = after["figure"][0] + 76
        reach = [(edge - 80 - margin, edge - 10 + margin) for edge in (tip, front)]

        def clear():
            _, (left, _) = self.look()
            return not any(low <= left <= high for low, high in reach)
        h.wait_for(clear, timeout, interval=0.1,
                   what=f"the monster to be out of reach of key {key_code}")

    def mismatches(self, shot, state, monster):
        fx, fy = state["figure"]
        # The figure and everything right of it the beam could cover.
        rect = (fx - 2, fy - 2, 76 + 70 + 4, 121 + 4)
        if monster is not None:
            state = dict(state, monster=monster)
        else:
            state = {k: v for k, v in state.items() if k != "monster"}
        return self.pics.mismatches(shot, rect, state, self.face)

    def shows(self, state):
        shot, monster = self.look()
        return not self.mismatches(shot, state, monster)

    def describe(self):
        shot, monster = self.look()
        figure = self.pics.figure.find(shot, [h.MUZZLE])
        return f"figure found at {figure}, monster at {monster}{h.keep_picture(shot, 'scene')}"

    def wait_shows(self, state, what, timeout=5):
        try:
            h.wait_for(lambda: self.shows(state), timeout, what=what)
        except h.TestFailure as e:
            raise h.TestFailure(f"{e}; wanted figure {state['figure']} beam {state['beam']}, "
                                f"{self.describe()}")

    def keeps_showing(self, state, what, span=0.5):
        # For keys that must change nothing. The event loop answers a key in milliseconds,
        # so half a second of looking is ample; the lost test checks Tab once more where a
        # later key proves the Tab was handled (it would have cost a life).
        end = time.monotonic() + span
        while time.monotonic() < end:
            check(self.shows(state), f"{what}: the scene changed; wanted figure "
                  f"{state['figure']} beam {state['beam']}, {self.describe()}")


def classify(watcher, frame, candidates):
    # The monster stays above the figure's rows here, so a frame that caught it half
    # repainted still tells the beam's state.
    for label, state in candidates:
        if not watcher.mismatches(frame, state, None):
            return label
    return None


def runs(labels):
    out = []
    for label in labels:
        if not out or out[-1] != label:
            out.append(label)
    return out


def _in_order(seen, allowed):
    i = 0
    for label in seen:
        while i < len(allowed) and allowed[i] != label:
            i += 1
        if i == len(allowed):
            return False
        i += 1
    return True


def fire(session, watcher, codes):
    """Space: the 70x9 strip must show at the muzzle for a moment, then go."""
    for attempt in range(3):
        before = h.final_state(watcher.replay, codes)
        watcher.wait_clear(codes, 32)
        codes = codes + ["key 32"]
        firing = h.final_state(watcher.replay, codes)
        after = h.final_state(watcher.replay, codes + ["tick1"])
        check(firing["beam"][2] == 70 and after["beam"][2] == 0,
              f"the rules driver does not fire as expected: {firing} {after}")
        # Once a shot has gone the beam looks the same before and after the next one.
        idle = (before["figure"], before["beam"]) == (after["figure"], after["beam"])
        candidates = ([("idle", before)] if idle else [("before", before), ("after", after)])
        candidates.append(("firing", firing))
        frames = session.burst(watcher.win, 16, lambda: session.keys("space"))
        labels = [classify(watcher, f, candidates) for f in frames]
        check(None not in labels,
              f"a picture during the shot shows neither the beam nor its absence: {labels}")
        allowed = ["idle", "firing", "idle"] if idle else ["before", "firing", "after"]
        seen = runs(labels)
        check(_in_order(seen, allowed), f"the beam showed out of order: {labels}")
        if "firing" in labels:
            print(f"shot: {seen} over {len(frames)} pictures, {labels.count('firing')} with the beam")
            watcher.wait_shows(after, "the beam to end about 100 ms after the space bar")
            watcher.keeps_showing(after, "after the shot has ended")
            return codes + ["tick1"]
        print(f"shot {attempt + 1}: the strip fell between two pictures ({labels}); again")
        watcher.wait_shows(after, "the shot to end")
        codes = codes + ["tick1"]
    raise h.TestFailure("three shots and not one picture showed the 70x9 beam")


def play(s, win, pics, replay):
    """On a session showing the game's fresh window: the start scene, the patrol with no key
    pressed, then every step, each checked against the rules driver. Shared with the
    Wayland tests, which pass a session of their own with the same methods."""
    watcher = Watcher(s, win, pics)
    watcher.replay = replay

    start = h.final_state(replay, [])
    check(start["figure"] == (10, 320) and start["beam"] == (67, 344, 13),
          f"the rules driver starts elsewhere: {start}")
    watcher.wait_shows(start, "the start scene: figure at 10,320, flame piece at 67,344")

    # The patrol needs no key: the monster walks from the first turn of the event loop.
    first = watcher.walk[0][1]
    h.wait_for(lambda: watcher.look()[1][0] < first, 5, interval=0.1,
               what=f"the monster to walk left from {first} with no key pressed")

    s.focus(win)
    codes = []
    for keys, step_codes, why in STEPS:
        if keys == "space":
            codes = fire(s, watcher, codes)
            print(f"space: {why}")
            continue
        for i, c in enumerate(step_codes):
            watcher.wait_clear(codes + [f"key {d}" for d in step_codes[:i]], c)
        s.keys(keys)
        if step_codes:
            codes += [f"key {c}" for c in step_codes]
            want = h.final_state(replay, codes)
            watcher.wait_shows(want, f"{keys}: {why}")
        else:
            want = h.final_state(replay, codes)
            watcher.keeps_showing(want, f"{keys}: {why}")
        print(f"{keys}: figure {want['figure']} beam {want['beam']}")

    walk = [left for _, left in sorted(watcher.walk)]
    ticks = h.follows_patrol(walk)
    check(ticks is not None, f"the monster left its patrol path: {walk}")
    check(ticks[-1] > ticks[0], f"the monster did not move: {walk}")
    print(f"monster walked {walk[0]} -> {walk[-1]} ({ticks[-1]} ticks) over "
          f"{len(walk)} looks")


def test(args):
    pics = h.Pictures(args.assets)
    with h.Session() as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        check(s.geometry(win) == OUTER,
              f"window at {s.geometry(win)}, want 731x641 at 185,113 (no window manager)")
        play(s, win, pics, args.replay)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")


if __name__ == "__main__":
    h.main(test)
