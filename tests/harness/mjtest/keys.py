"""The start scene, the patrol with no key pressed and every key step on a fresh window,
each checked against the headless rules driver: shared by the X11 test of the start and the
keys, the Wayland tests and the Windows build's test of its window.
"""

import time

from mjtest import harness as h
from mjtest.harness import check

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
            self.size = (shot.w, shot.h)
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
        the key arrives: two seconds' walk, as a key may reach the game late on a loaded
        machine."""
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


# A shot no picture showed counts as fallen between two pictures once the monster has taken
# this many steps since the space bar went out: the shot's timer is half the patrol's, so by
# then the game has ended the shot on its own clock, however late a loaded machine runs it.
STEPS_WITHOUT_BEAM = 4


def runs(labels):
    """Runs of equal labels, each with its length."""
    out = []
    for label in labels:
        if out and out[-1][0] == label:
            out[-1][1] += 1
        else:
            out.append([label, 1])
    return [tuple(r) for r in out]


def _in_order(seen, allowed):
    i = 0
    for label in seen:
        while i < len(allowed) and allowed[i] != label:
            i += 1
        if i == len(allowed):
            return False
        i += 1
    return True


def watch_shot(session, watcher, candidates, figure):
    """Pictures of the figure and the beam's reach taken back to back while the space bar
    goes out, each told apart by its pixels as it comes, until the shot is over: a picture
    without the beam after one with it, the state after the shot, a picture that fits none,
    or the patrol's steps telling that the shot ended unseen. The labels in order, and the
    moments the beam first showed and first showed no more."""
    fx, fy = figure
    # The figure and everything right of it the beam could cover. The monster stays above
    # the figure's rows here, so a picture that caught it half repainted still tells the
    # beam's state.
    rect = (fx - 2, fy - 2, 76 + 70 + 4, 121 + 4)
    looks = [(label, watcher.pics.picture(rect, state, watcher.face))
             for label, state in candidates]
    # The patrol's clock: one row of the monster, where a run of its pixels shows at
    # Left + ax, read in about a millisecond (a search of the whole monster takes 80).
    ax, ay, run = watcher.pics.monster.mark()
    row = (0, 120 + ay, watcher.size[0], 1)
    labels, beam = [], []
    clock = {"lefts": [], "next": 0.0}

    def steps_since_sent(grab):
        now = time.monotonic()
        if now < clock["next"]:
            return 0
        clock["next"] = now + 0.02
        shot, _ = grab(row)
        at = shot.data.find(run) if shot is not None else -1
        if at >= 0 and at % 3 == 0:
            left = at // 3 - ax
            if not clock["lefts"] or clock["lefts"][-1] != left:
                clock["lefts"].append(left)
        return len(clock["lefts"]) - 1

    def look(grab, sent):
        shot, taken = grab(rect)
        if shot is None:
            return False
        label = next((name for name, want in looks if shot.data == want), None)
        labels.append(label)
        if label == "firing" and not beam:
            beam.append(taken)
        if beam:
            if label != "firing" and len(beam) == 1:
                beam.append(taken)
            return label != "firing"
        if label is None or label == "after":
            return True
        return sent and steps_since_sent(grab) >= STEPS_WITHOUT_BEAM

    try:
        session.watch(watcher.win, lambda: session.keys("space"), look, timeout=30,
                      what="the shot to be over")
    except h.TestFailure as e:
        raise h.TestFailure(f"{e}: {runs(labels)}")
    return labels, beam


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
        labels, beam = watch_shot(session, watcher, candidates, before["figure"])
        seen = runs(labels)
        check(None not in labels,
              f"a picture during the shot shows neither the beam nor its absence: {seen}")
        allowed = ["idle", "firing", "idle"] if idle else ["before", "firing", "after"]
        check(_in_order([label for label, _ in seen], allowed),
              f"the beam showed out of order: {seen}")
        if beam:
            print(f"shot: {seen} over {len(labels)} pictures, the beam shown for "
                  f"{1000 * (beam[1] - beam[0]):.0f} ms")
            watcher.wait_shows(after, "the beam to end about 100 ms after the space bar")
            watcher.keeps_showing(after, "after the shot has ended")
            return codes + ["tick1"]
        print(f"shot {attempt + 1}: the strip fell between two pictures ({seen}); again")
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
