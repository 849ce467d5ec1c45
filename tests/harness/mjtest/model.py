#!/usr/bin/env python3
"""A second, independent account of the game's rules and of the replay protocol.

It is written from the written rules alone, never from the C++ code, so that when it and
build/bin/replay agree on thousands of random scripts both are likely right, and when they
disagree one of them has misread the rules.

Used two ways:
  python3 model.py < script      prints the transcript the replay tool must print and
                                 exits with the status it must exit with;
  from mjtest import model       Replay(...) is fed one line at a time (mjtest/scripts.py
                                 steers its random scripts by peeking at the scene).
"""

import re
import sys

TIMER_ERROR = "Nicht genügend Timer verfügbar."

UP, DOWN, LEFT, RIGHT, SPACE = 38, 40, 37, 39, 32

FIGURE_WIDTH = 76
MONSTER_RESET_LEFT = 700
PATROL_STOP_LEFT = 40
WALK_LEFT_LIMIT = 40
WALK_RIGHT_LIMIT = 500
STEP = 10
PATROL_STEP = 5
BEAM_WIDTH_FIRING = 70
THROW_BACK_LEFT = 40
THROW_BACK_BAND = 180

NUMBER = re.compile(r"-?[0-9]+\Z")
UNSIGNED = re.compile(r"[0-9]+\Z")


class TimerError(Exception):
    """The system had no timer to give; it ends the running handler."""


class Gauge:
    def __init__(self, lo, hi, pos):
        self.lo, self.hi, self.pos = lo, hi, pos

    def set(self, value):
        self.pos = min(self.hi, max(self.lo, value))


class Timer:
    """off, on (enabled with a system timer) or stuck (enabled, no system timer)."""

    def __init__(self, state):
        self.state = state

    def enable(self, system_has_timers):
        if self.state != "off":
            return  # already enabled: the period is not restarted, nothing is asked of the system
        if system_has_timers:
            self.state = "on"
        else:
            self.state = "stuck"
            raise TimerError()

    def disable(self):
        self.state = "off"

    def running(self):
        return self.state == "on"


class Scene:
    def __init__(self):
        # [Left, Top]; widths that the rules never change are constants.
        self.figure = [10, 320]
        self.beam = [67, 344]
        self.beam_width = 13
        self.monster = [440, 120]
        self.lives = Gauge(0, 4, 4)
        self.ammo = Gauge(0, 10, 10)
        self.score = Gauge(0, 100, 0)
        self.timer1 = Timer("off")
        self.timer2 = Timer("on")
        self.direction = 0
        self.system_has_timers = True

    def line(self):
        return ("figure=%d,%d beam=%d,%d,%d monster=%d,%d lives=%d ammo=%d score=%d "
                "timer1=%s timer2=%s dir=%d" % (
                    self.figure[0], self.figure[1], self.beam[0], self.beam[1],
                    self.beam_width, self.monster[0], self.monster[1], self.lives.pos,
                    self.ammo.pos, self.score.pos, self.timer1.state, self.timer2.state,
                    self.direction))

    def in_strike_zone(self, x):
        return self.monster[0] + 10 <= x <= self.monster[0] + 80

    def beam_tip_hits(self):
        return self.in_strike_zone(self.beam[0] + self.beam_width)

    def figure_front_touches(self):
        return self.in_strike_zone(self.figure[0] + FIGURE_WIDTH)

    # The key-down handler, cut in two at the lost message: the first half returns True
    # when the message is to be shown; the second half runs once it is dismissed.
    def key_down_until_message(self, key):
        if key == UP:
            self.figure[1] -= STEP
        if key == DOWN:
            self.figure[1] += STEP
        if key == LEFT:
            self.figure[0] -= STEP
        if key == RIGHT:
            self.figure[0] += STEP
        if key == SPACE:
            self.timer1.enable(self.system_has_timers)
            self.beam_width = BEAM_WIDTH_FIRING
        self.beam[0] = self.figure[0] + 70
        self.beam[1] = self.figure[1] + 20
        if self.beam_tip_hits():
            self.score.set(self.score.pos + 1)
        if self.beam_tip_hits():
            self.ammo.set(self.ammo.pos - 1)
        if self.figure_front_touches():
            self.lives.set(self.lives.pos - 1)
        if (self.figure_front_touches()
                and self.monster[1] <= self.figure[1] <= self.monster[1] + THROW_BACK_BAND):
            self.figure[0] = THROW_BACK_LEFT
        return self.lives.pos == 0

    def key_down_after_message(self, close):
        if self.lives.pos == 0:
            close()
        if self.beam_tip_hits():
            self.monster[0] = MONSTER_RESET_LEFT
        if self.monster[0] == PATROL_STOP_LEFT:
            self.timer2.disable()

    def timer1_tick(self):
        self.beam_width = 0
        self.timer1.disable()

    def timer2_tick(self):
        if self.direction == 0:
            self.monster[0] -= PATROL_STEP
            if self.monster[0] < WALK_LEFT_LIMIT:
                self.direction = 1
        elif self.direction == 1:
            self.monster[0] += PATROL_STEP
            if self.monster[0] > WALK_RIGHT_LIMIT:
                self.direction = 0

    def scroll(self, dx, dy):
        for element in (self.figure, self.beam, self.monster):
            element[0] -= dx
            element[1] -= dy


class Unreadable(Exception):
    pass


def without_line_end(line):
    """A CR before the LF (a script written on Windows) ends the line as the LF does.

    One CR only: a second one, like a CR anywhere else, is part of the line.
    """
    return line[:-1] if line.endswith("\r") else line


def parse(line):
    """None for a line to skip, else (command, args). Raises Unreadable."""
    line = without_line_end(line)
    if line.startswith("#"):
        return None
    words = [w for w in line.split(" ") if w]
    if not words:
        return None
    name, args = words[0], words[1:]
    if name == "key":
        if len(args) != 1 or not UNSIGNED.match(args[0]) or int(args[0]) > 65535:
            raise Unreadable()
        return ("key", (int(args[0]),))
    if name == "scroll":
        if len(args) != 2 or not all(NUMBER.match(a) for a in args):
            raise Unreadable()
        return ("scroll", (int(args[0]), int(args[1])))
    if name in ("tick1", "tick2", "notimers", "timers", "dismiss"):
        if args:
            raise Unreadable()
        return (name, ())
    raise Unreadable()


class Replay:
    """The replay tool as a state machine fed one line at a time.

    out collects stdout lines; status is None while input is still read, else the exit
    status; bad_line is the number of the line that stopped it with status 2.
    """

    def __init__(self):
        self.scene = Scene()
        self.out = [self.scene.line()]
        self.origin = [0]  # for each line of out, the script line that printed it
        self.status = None
        self.bad_line = None
        self.message_showing = False
        self.line_no = 0

    def feed(self, line):
        if self.status is not None:
            return  # the tool reads no further input
        self.line_no += 1
        try:
            command = parse(line)
        except Unreadable:
            self.status = 2
            self.bad_line = self.line_no
            return
        if command is None:
            return
        name, args = command
        s = self.scene
        if name == "key":
            if not self.message_showing:
                self._key_down(args[0])
                return
        elif name == "tick1":
            if s.timer1.running():
                s.timer1_tick()
        elif name == "tick2":
            if s.timer2.running():
                s.timer2_tick()
        elif name == "scroll":
            s.scroll(*args)
        elif name == "notimers":
            s.system_has_timers = False
        elif name == "timers":
            s.system_has_timers = True
        elif name == "dismiss":
            if self.message_showing:
                self._resume_after_message()
                return
        self._emit(s.line())

    def end(self):
        if self.status is not None:
            return
        if self.message_showing:
            self._resume_after_message()
        if self.status is None:
            self.status = 0

    def _key_down(self, key):
        try:
            if self.scene.key_down_until_message(key):
                self._emit("lost")
                self.message_showing = True
                return  # the key-down waits inside the message's event loop
        except TimerError:
            self._emit("error " + TIMER_ERROR)
            self._emit(self.scene.line())
            return
        self._finish_key_down()

    def _resume_after_message(self):
        self.message_showing = False
        self._finish_key_down()

    def _finish_key_down(self):
        closed = []

        def close():
            self._emit("closed")
            closed.append(True)

        self.scene.key_down_after_message(close)
        self._emit(self.scene.line())
        if closed:
            self.status = 0

    def _emit(self, text):
        self.out.append(text)
        self.origin.append(self.line_no)

    def transcript(self):
        return "".join(line + "\n" for line in self.out)


def split_lines(text):
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()  # the newline ends the last line; it does not start another
    return lines


def replay_all(text):
    replay = Replay()
    for line in split_lines(text):
        replay.feed(line)
        if replay.status is not None:
            break
    replay.end()
    return replay


def named_line(text, number):
    """The script's line of that number as an error message names it."""
    return without_line_end(split_lines(text)[number - 1])


def run(text):
    """(stdout text, exit status, number of the unreadable line or None)"""
    replay = replay_all(text)
    return replay.transcript(), replay.status, replay.bad_line


def main():
    text = sys.stdin.buffer.read().decode("utf-8", errors="surrogateescape")
    out, status, bad_line = run(text)
    sys.stdout.buffer.write(out.encode("utf-8", errors="surrogateescape"))
    if bad_line is not None:
        line = named_line(text, bad_line)
        sys.stderr.write("line %d: cannot read: %s\n" % (bad_line, line))
    return status


if __name__ == "__main__":
    sys.exit(main())
