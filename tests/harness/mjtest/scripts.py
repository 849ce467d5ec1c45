"""Random replay scripts, one per seed, written while a model of the rules replays them so
that now and then they set themselves a goal: walk into the monster (at or off its height),
line up a shot, wait for the monster at 40, or lose every life and then keep going under
the lost message. The model check holds the replay tool to the model on them, and the
Windows build's replay is held byte for byte to the Linux build's on the same scripts.
"""

import random

from mjtest import model

UP, DOWN, LEFT, RIGHT, SPACE = model.UP, model.DOWN, model.LEFT, model.RIGHT, model.SPACE

# Codes with a meaning somewhere in the game's surroundings (Tab, Enter, Esc, Alt, F4, F10)
# and the ends and neighbours of the five codes the rules test.
NOTABLE_KEYS = [0, 1, 9, 13, 16, 17, 18, 27, 31, 33, 36, 41, 115, 121, 255, 256,
                32 + 256, 37 + 256, 65535, 65534]

UNREADABLE = ["jump", "key", "key x", "key 65536", "key -1", "key 3.5", "key 99999999999",
              "scroll", "scroll 5", "scroll a 5", "scroll 5 b", "scroll 1.5 2", "Key 32",
              "tick", "tick3", "TICK1", "dismis", "notimer"]


class Writer:
    """Writes one script while a model replays it, so goals can look at the scene."""

    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.replay = model.Replay()

    @property
    def scene(self):
        return self.replay.scene

    def done(self):
        return self.replay.status is not None

    def under_message(self):
        return self.replay.message_showing

    def emit(self, line):
        self.lines.append(line)
        self.replay.feed(line)

    def key(self, code):
        self.emit("key %d" % code)

    def noise(self):
        """A comment or a blank line now and then; they must change nothing."""
        r = self.rng.random()
        if r < 0.02:
            self.emit("")
        elif r < 0.04:
            self.emit(self.rng.choice(["# a comment", "#", "#key 32", "# tick1 tick2"]))

    # Single actions ---------------------------------------------------------------

    def random_key(self):
        r = self.rng.random()
        if r < 0.25:
            self.key(SPACE)
        elif r < 0.75:
            self.key(self.rng.choice([UP, DOWN, LEFT, RIGHT]))
        elif r < 0.88:
            self.key(self.rng.choice(NOTABLE_KEYS))
        else:
            self.key(self.rng.randint(0, 65535))

    def ticks(self):
        r = self.rng.random()
        if r < 0.4:
            for _ in range(self.rng.randint(1, 3)):
                self.emit("tick1")
        elif r < 0.5:
            for _ in range(self.rng.randint(1, 6)):
                self.emit(self.rng.choice(["tick1", "tick2"]))
        else:
            for _ in range(self.rng.choice([1, 2, 5, 10, 20, 40, 90])):
                self.emit("tick2")
                if self.done():
                    return

    def scroll(self):
        r = self.rng.random()
        if r < 0.4:
            dx, dy = self.rng.randint(-20, 20), 0  # sideways: the walk leaves the multiples of 5
        elif r < 0.7:
            dx, dy = 0, self.rng.randint(-40, 40)
        elif r < 0.9:
            dx, dy = self.rng.randint(-60, 60), self.rng.randint(-60, 60)
        else:
            dx, dy = self.rng.randint(-100000, 100000), self.rng.randint(-100000, 100000)
        self.emit("scroll %d %d" % (dx, dy))

    def switch_timers(self):
        self.emit(self.rng.choice(["notimers", "notimers", "timers"]))

    # Goals --------------------------------------------------------------------------

    def walk_to(self, left, top, budget=80):
        """Arrow keys towards a figure position; stops early when the scene says so."""
        for _ in range(budget):
            if self.done() or self.under_message():
                return
            f = self.scene.figure
            if abs(f[0] - left) < 10 and abs(f[1] - top) < 10:
                return
            moves = []
            if f[0] <= left - 10:
                moves.append(RIGHT)
            elif f[0] >= left + 10:
                moves.append(LEFT)
            if f[1] <= top - 10:
                moves.append(DOWN)
            elif f[1] >= top + 10:
                moves.append(UP)
            self.key(self.rng.choice(moves))
            self.noise()
            if self.rng.random() < 0.1:
                self.emit("tick2")

    def contact(self):
        """Figure's front into the strike zone, at the monster's height or off it."""
        s = self.scene
        left = s.monster[0] + 10 - model.FIGURE_WIDTH + self.rng.randint(0, 70)
        band = self.rng.random() < 0.5
        if band:
            top = s.monster[1] + self.rng.choice([0, 10, 90, 170, 180])
        else:
            top = s.monster[1] + self.rng.choice([-20, -10, 190, 200, 210])
        self.walk_to(left, top)
        for _ in range(self.rng.randint(0, 3)):
            if self.done() or self.under_message():
                return
            self.key(self.rng.choice([0, 9, 13, 65, 18, 115, UP, DOWN]))

    def line_up_shot(self):
        """Beam's tip into the strike zone, with the beam shrunk or firing."""
        s = self.scene
        firing = self.rng.random() < 0.6
        reach = 140 if firing else 70
        left = s.monster[0] + 10 - reach + self.rng.randint(0, 70)
        self.walk_to(left, s.figure[1] + self.rng.choice([0, 0, -30, 30]))
        if self.done() or self.under_message():
            return
        self.key(SPACE if firing else self.rng.choice([0, 65, SPACE]))
        if self.rng.random() < 0.5:
            self.emit("tick1")

    def wait_for_patrol_stop(self):
        """Ticks until the monster stands at 40, then one key-down."""
        for _ in range(200):
            if self.done() or self.scene.monster[0] == model.PATROL_STOP_LEFT:
                break
            if not self.scene.timer2.running():
                break
            self.emit("tick2")
        if not self.done() and not self.under_message():
            self.random_key()

    def lose_every_life(self):
        for _ in range(12):
            if self.done() or self.under_message():
                return
            self.contact()

    def under_the_message(self):
        """The event loop goes on under the lost message; keys are dropped."""
        for _ in range(self.rng.randint(0, 12)):
            r = self.rng.random()
            if r < 0.3:
                self.random_key()
            elif r < 0.6:
                self.emit(self.rng.choice(["tick1", "tick2", "tick2"]))
            elif r < 0.75:
                self.scroll()
            elif r < 0.85:
                self.switch_timers()
            else:
                self.noise()
        r = self.rng.random()
        if r < 0.7:
            self.emit("dismiss")
        elif r < 0.8:
            self.emit(self.rng.choice(UNREADABLE))
        # otherwise the input ends under the message

    # The whole script ---------------------------------------------------------------

    def line_ends(self):
        """Mostly LF; now and then CR LF, for the whole script or a few lines, and rarely a
        CR too many or one inside a line, which makes that line unreadable."""
        ends = ["\n"] * len(self.lines)
        r = self.rng.random()
        if r < 0.05:
            ends = ["\r\n"] * len(self.lines)
        elif r < 0.15:
            for i in self.rng.sample(range(len(ends)), min(len(ends), self.rng.randint(1, 3))):
                ends[i] = "\r\n"
        if ends and self.rng.random() < 0.03:
            i = self.rng.randrange(len(ends))
            if self.rng.random() < 0.5:
                ends[i] = "\r\r\n"
            else:
                line = self.lines[i]
                cut = self.rng.randint(0, len(line))
                self.lines[i] = line[:cut] + "\r" + line[cut:]
        return ends

    def script(self):
        length = self.rng.choice([5, 20, 60, 150, 300])
        actions = [
            (30, self.random_key), (12, self.ticks), (5, self.scroll),
            (3, self.switch_timers), (2, lambda: self.emit("dismiss")),
            (4, self.contact), (3, self.line_up_shot), (2, self.wait_for_patrol_stop),
            (1, self.lose_every_life),
        ]
        weights = [w for w, _ in actions]
        unreadable_at = (self.rng.randint(0, length) if self.rng.random() < 0.04 else None)
        if self.rng.random() < 0.25:
            self.lose_every_life()
        for step in range(length):
            if self.done():
                break
            if step == unreadable_at:
                self.emit(self.rng.choice(UNREADABLE))
                break
            if self.under_message():
                self.under_the_message()
                continue
            self.rng.choices(actions, weights)[0][1]()
            self.noise()
        if self.under_message() and self.rng.random() < 0.5:
            self.under_the_message()
        if self.done() and self.rng.random() < 0.3:
            # The tool reads nothing after it closed or stopped: not even a bad line.
            self.lines += ["key 32", self.rng.choice(UNREADABLE), "tick2"]
        text = "".join(line + end for line, end in zip(self.lines, self.line_ends()))
        if text and self.rng.random() < 0.05:
            text = text[:-1]  # a last line without its newline is still a line
        return text


def script_for(seed):
    return Writer(random.Random(seed)).script()
