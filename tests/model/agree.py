#!/usr/bin/env python3
"""Random scripts through build/bin/replay and through model.py: the two must agree.

Every script has its own seed, derived from --seed and its number, so a failure names the
one seed that reproduces it: agree.py --replay PATH --only SEED --show.

Uniformly random keys would almost never bring the figure into the monster's reach or the
monster to the patrol stop, so the generator peeks at the model's scene while it writes and
now and then sets itself a goal: walk into the monster (at or off its height), line up a
shot, wait for the monster at 40, or lose every life and then keep going under the lost
message.
"""

import argparse
import concurrent.futures
import difflib
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

from mjtest import model  # noqa: E402
from mjtest.scripts import script_for  # noqa: E402


def run_tool(replay_path, text):
    try:
        got = subprocess.run([replay_path], input=text.encode(), capture_output=True,
                             timeout=20)
    except subprocess.TimeoutExpired:
        return None
    return (got.stdout.decode("utf-8", errors="replace"), got.returncode,
            got.stderr.decode("utf-8", errors="replace"))


def problems(text, got):
    """What the tool got wrong on this script, as a list of sentences (empty: agreed)."""
    expected, status, bad_line = model.run(text)
    if got is None:
        return ["replay did not finish"]
    out, returncode, err = got
    found = []
    if out != expected:
        found.append("standard output differs")
    if returncode != status:
        found.append("exit status %d, expected %d" % (returncode, status))
    if bad_line is None:
        if err:
            found.append("unexpected standard error: %r" % err)
    else:
        line = model.named_line(text, bad_line)
        if str(bad_line) not in err or line not in err:
            found.append("standard error should name line %d (%r), got %r"
                         % (bad_line, line, err))
    return found


def shrink(replay_path, text):
    """Drops runs of lines while the tool still disagrees, for a reproducer one can read."""
    lines = model.split_lines(text)
    chunk = len(lines) // 2
    tries = 0
    while chunk >= 1 and tries < 2000:
        i = 0
        while i < len(lines) and tries < 2000:
            candidate = lines[:i] + lines[i + chunk:]
            tries += 1
            attempt = "".join(line + "\n" for line in candidate)
            if problems(attempt, run_tool(replay_path, attempt)):
                lines = candidate
            else:
                i += chunk
        chunk //= 2
    return "".join(line + "\n" for line in lines)


def first_difference(text, out):
    replay = model.replay_all(text)
    got = out.splitlines()
    script = model.split_lines(text)
    for i, want in enumerate(replay.out):
        if i >= len(got) or got[i] != want:
            at = replay.origin[i]
            where = ("at start" if at == 0 else
                     "after script line %d (%r)" % (at, script[at - 1]))
            return ("first difference %s:\n  expected: %s\n  got:      %s"
                    % (where, want, got[i] if i < len(got) else "(nothing)"))
    if len(got) > len(replay.out):
        return "extra output after the end:\n  got:      %s" % got[len(replay.out)]
    return "standard output agrees"


def check(replay_path, seed):
    """None when tool and model agree, else a report with a shrunk reproducer."""
    text = script_for(seed)
    found = problems(text, run_tool(replay_path, text))
    if not found:
        return None
    small = shrink(replay_path, text)
    got = run_tool(replay_path, small)
    expected = model.run(small)[0]
    out = got[0] if got else ""
    diff = difflib.unified_diff(expected.splitlines(True), out.splitlines(True),
                                "model", "replay")
    return ("MISMATCH seed %d (%d lines, shrunk to %d): %s\n%s\n"
            "--- script (shrunk; agree.py --only %d --show prints the whole one)\n%s"
            "--- diff\n%s"
            % (seed, len(model.split_lines(text)), len(model.split_lines(small)),
               "; ".join(problems(small, got)), first_difference(small, out), seed, small,
               "".join(diff)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--replay", required=True)
    ap.add_argument("--scripts", type=int, default=2000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--only", type=int, help="run just the script of this seed")
    ap.add_argument("--show", action="store_true", help="print the script(s) and stop")
    ap.add_argument("--jobs", type=int, default=2)
    args = ap.parse_args()

    seeds = ([args.only] if args.only is not None
             else [args.seed * 1000003 + i for i in range(args.scripts)])
    if args.show:
        for seed in seeds:
            sys.stdout.write(script_for(seed))
        return 0

    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        for failure in pool.map(check, [args.replay] * len(seeds), seeds, chunksize=20):
            if failure:
                sys.stdout.write(failure)
                pool.shutdown(wait=False, cancel_futures=True)
                return 1
    print("replay and model agree on %d scripts" % len(seeds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
