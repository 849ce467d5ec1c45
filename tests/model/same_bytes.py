#!/usr/bin/env python3
"""The model check's random scripts through two builds of replay: the same bytes from both.

A cross-built replay (run through an emulator such as Wine) must answer every script exactly
as the build machine's replay does: standard output and standard error byte for byte, and
the exit status. The scripts are agree.py's, seed for seed, so a failure names the seed:
agree.py --only SEED --show prints its script.
"""

import argparse
import concurrent.futures
import difflib
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

from mjtest.scripts import script_for  # noqa: E402


def run(command, script):
    try:
        got = subprocess.run(command, input=script, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None
    return got.stdout, got.stderr, got.returncode


def compare(reference, replay, seed):
    """None when both tools gave the same bytes, else what differs."""
    script = script_for(seed).encode()
    want = run(reference, script)
    got = run(replay, script)
    if want is None or got is None:
        return "seed %d: %s did not finish" % (seed, "the reference" if want is None else "replay")
    if want == got:
        return None
    found = []
    for name, a, b in (("standard output", want[0], got[0]), ("standard error", want[1], got[1])):
        if a != b:
            diff = difflib.unified_diff(a.decode("utf-8", "backslashreplace").splitlines(True),
                                        b.decode("utf-8", "backslashreplace").splitlines(True),
                                        "reference", "replay", n=1)
            first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            found.append("%s differs from byte %d on (%d bytes, reference %d)\n%s"
                         % (name, first, len(b), len(a), "".join(list(diff)[:40])))
    if want[2] != got[2]:
        found.append("exit status %d, reference %d" % (got[2], want[2]))
    return "MISMATCH seed %d (agree.py --only %d --show prints its script):\n%s" % (
        seed, seed, "\n".join(found))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--reference", required=True, help="the build machine's replay")
    ap.add_argument("--replay", required=True, help="the replay under test")
    ap.add_argument("--emulator", default="", help="what runs the replay under test")
    ap.add_argument("--scripts", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=2)
    args = ap.parse_args()

    if not os.access(args.reference, os.X_OK):
        print("no reference replay at %s: build it first (cmake --build --preset default "
              "--target replay)" % args.reference)
        return 1
    replay = ([args.emulator] if args.emulator else []) + [args.replay]
    seeds = [args.seed * 1000003 + i for i in range(args.scripts)]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for failure in pool.map(lambda s: compare([args.reference], replay, s), seeds):
            if failure:
                sys.stdout.write(failure)
                pool.shutdown(wait=False, cancel_futures=True)
                return 1
    print("both replays gave the same bytes on %d scripts" % len(seeds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
