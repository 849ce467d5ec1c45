#!/usr/bin/env python3
"""Writes the seed corpus of scene_fuzz: a few short games that reach the states worth
starting from (patrol stopped at 40, every life lost, no timer left, scrolled far away).

Each game is written once as steps; every step yields both its bytes in scene_fuzz's
encoding and the same step as a replay line, and the replay lines go through the model of
the rules, so a seed that no longer reaches what its name says fails here, not silently in
the fuzzer. Where the two differ, a game's steps keep to what both do alike: under the lost
message only keys the box ignores (the fuzzer's box takes Enter, Esc and the space bar as
its button; the replay drops every key), and the fuzzer's error box, which stays until a
step dismisses it, dismissed at once, as the replay reads it.

    PYTHONPATH=tests/harness python3 tests/fuzz/make_corpus.py [OUTDIR]

(OUTDIR by default: the corpus folder next to this file; tests/harness holds the model.)
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source tree clean

from mjtest import model  # noqa: E402

RUN_KEYS = [32, 37, 38, 39, 40, 0, 9, 18]  # the key-run step's table, in its order


def key(code):
    if 37 <= code <= 40:
        data = bytes([code - 37])
    elif code == 32:
        data = bytes([4])
    elif code < 256:
        data = bytes([6, code])
    else:
        data = bytes([5, code & 0xFF, code >> 8])
    return data, ["key %d" % code]


def keys(code, count):
    data = b""
    left = count
    while left:
        n = min(left, 32)
        data += bytes([15, ((n - 1) << 3) | RUN_KEYS.index(code)])
        left -= n
    return data, ["key %d" % code] * count


def tick1():
    return bytes([7]), ["tick1"]


def tick2(count=1):
    data = b""
    left = count
    while left:
        if left == 1:
            data += bytes([8])
            left = 0
        else:
            n = min(left, 128)
            data += bytes([9, n - 1])
            left -= n
    return data, ["tick2"] * count


def scroll(dx, dy):
    if -128 <= dx <= 127 and -128 <= dy <= 127:
        data = bytes([10]) + struct.pack("<bb", dx, dy)
    else:
        data = bytes([11]) + struct.pack("<ii", dx, dy)
    return data, ["scroll %d %d" % (dx, dy)]


def notimers():
    return bytes([12]), ["notimers"]


def timers():
    return bytes([13]), ["timers"]


def dismiss():
    return bytes([14]), ["dismiss"]


def dismiss_error():
    return bytes([14]), []  # the replay's error box is gone as it shows


# Each game: its steps, and what the model's transcript must show for it to be that game.
GAMES = {
    # 80 ticks bring the monster to 40; a shot from the start misses there and stops it.
    "walk_to_40": ([tick2(80), key(32), tick2(3)],
                   lambda out: "timer2=off" in out[-1] and "monster=40," in out[-1]),
    # At 40 an arrow key from the start hits and touches at once: reset, patrol goes on.
    "hit_at_40": ([tick2(80), key(40), tick2(2)],
                  lambda out: "monster=690,120 lives=3 ammo=9 score=1" in out[-1]),
    # A shrunk beam lags the figure's front: stand in reach without hitting, lose every
    # life, let the event loop go on under the message, then dismiss it.
    "lose_all_lives": ([key(32), tick1(), tick2(1), keys(39, 36), keys(0, 3), tick2(10),
                        scroll(5, -3), key(39), dismiss()],
                       lambda out: "lost" in out and out[-2] == "closed"),
    # The same, with the input ending while the message shows.
    "lost_then_end": ([key(32), tick1(), tick2(1), keys(39, 36), keys(0, 3), tick1()],
                      lambda out: out[-2] == "closed"),
    # Up into the monster's band and right into reach: thrown back to 40.
    "throw_back": ([key(32), tick1(), tick2(1), keys(38, 2), keys(39, 36)],
                   lambda out: out[-1].startswith("figure=40,300") and "lives=3" in out[-1]),
    # No timer left: the shot fails, the beam timer is stuck for good.
    "timer_failure": ([notimers(), key(32), dismiss_error(), tick1(), timers(), key(32),
                       tick1()],
                      lambda out: any(l.startswith("error ") for l in out)
                      and "timer1=stuck" in out[-1]),
    # Far scrolls both ways: the walk goes on off the multiples of 5, out of sight.
    "scroll_far": ([scroll(3, 0), tick2(20), scroll(-2000000000, 2000000000),
                    scroll(-2000000000, 2000000000), key(39), key(65535), tick2(2)],
                   lambda out: any("monster=337,120 " in line for line in out)),
}


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus")
    os.makedirs(outdir, exist_ok=True)
    for name, (steps, reached) in GAMES.items():
        data = b"".join(d for d, _ in steps)
        script = "".join(line + "\n" for _, lines in steps for line in lines)
        out, status, _ = model.run(script)
        if status != 0 or not reached(out.splitlines()):
            sys.exit("make_corpus: %s does not reach its state:\n%s" % (name, out))
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
