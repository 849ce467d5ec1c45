#!/usr/bin/env python3
"""How the game's frames reach the X server: shared memory against the X connection.

usage: bench/transport.py NAME=PROGRAM NAME=PROGRAM... [--rounds N] [--quick]

Each PROGRAM is a build of mj_bench_game (run with "idle"), one sending its frames through
Qt's shared memory segment and one over the connection (QT_XCB_NO_MITSHM); Qt reads that
variable by whether it is set at all, so the two have to be two builds. Every program runs
on its own 3840x2160 Xvfb, once at the stored window size and once sized to the whole
screen, as a maximised window is where no window manager is. For each it measures the CPU
time of the game and of the X server together:

- a full exposure: the window resized by one pixel each way and back, so Qt repaints and
  sends all of it (mapping it again after an unmap does not: Qt then sends only the patrol's
  repaints), less what the patrol costs over the same span;
- the patrol's ticks: the untouched game over a span, per second.

The programs take turns, round by round, so the machine's state weighs on each alike.
"""

import os
import statistics
import subprocess
import sys
import time

import run

SCREEN = (3840, 2160)


class BigXvfb(run.Xvfb):
    SCREEN = f"{SCREEN[0]}x{SCREEN[1]}x24"


def cpu_ns(pids):
    """Nanoseconds on a CPU so far of each process, all its threads together."""
    return [sum(run.thread_cpu_ns(pid).values()) for pid in pids]


def ms_between(before, after):
    return [(b - a) / 1e6 for a, b in zip(before, after)]


def xdotool(display, *args):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(["xdotool", *args], env=env, check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=30).stdout.decode().strip()


def measure(path, maximised, exposures, span):
    with BigXvfb() as x:
        env = run.environment(x.display)
        game = subprocess.Popen([path, "idle"], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            window = xdotool(x.display, "search", "--sync", "--onlyvisible", "--name",
                             "^Form1$").split()[0]
            if maximised:
                xdotool(x.display, "windowmove", "--sync", window, "0", "0")
                xdotool(x.display, "windowsize", "--sync", window, str(SCREEN[0]),
                        str(SCREEN[1]))
            width, height = SCREEN if maximised else (731, 641)
            time.sleep(2.0)
            pids = (game.pid, x.proc.pid)

            before, t0 = cpu_ns(pids), time.monotonic()
            time.sleep(span)
            elapsed = time.monotonic() - t0
            patrol = [ms / elapsed for ms in ms_between(before, cpu_ns(pids))]  # ms per s

            costs = []
            for i in range(exposures):
                size = (width - 1, height - 1) if i % 2 == 0 else (width, height)
                before, t0 = cpu_ns(pids), time.monotonic()
                xdotool(x.display, "windowsize", "--sync", window, str(size[0]), str(size[1]))
                time.sleep(0.5)  # the repaint and its flush are done well within it
                elapsed = time.monotonic() - t0
                costs.append([ms - rate * elapsed
                              for ms, rate in zip(ms_between(before, cpu_ns(pids)), patrol)])
            if game.poll() is not None:
                raise RuntimeError(f"{path} ended while measured")
        finally:
            game.terminate()
            game.wait()
    return [statistics.median(c[i] for c in costs) for i in range(2)], patrol


def main(argv):
    programs = [a.split("=", 1) for a in argv[1:] if "=" in a]
    if len(programs) < 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    quick = "--quick" in argv
    rounds = int(argv[argv.index("--rounds") + 1]) if "--rounds" in argv else (1 if quick else 3)
    exposures, span = (3, 3.0) if quick else (10, 15.0)

    # (name, maximised) -> [exposure game, exposure X, patrol game, patrol X], one per round
    results = {(name, m): ([], [], [], []) for name, _ in programs for m in (False, True)}
    busy_before = run.cpu_busy()
    with run.SessionBus():
        for i in range(rounds):
            order = programs if i % 2 == 0 else programs[::-1]
            for maximised in (False, True):
                for name, path in order:
                    exposure, patrol = measure(path, maximised, exposures, span)
                    for figures, value in zip(results[(name, maximised)], exposure + patrol):
                        figures.append(value)
    busy = run.cpu_busy(busy_before)

    print(f"transport, {time.strftime('%Y-%m-%d %H:%M')}, {rounds} rounds, {exposures} "
          f"exposures and {span:.0f} s of patrol each; machine busy {busy:.0f} % (load "
          f"{open('/proc/loadavg').read().split()[0]})")
    print("CPU time, median of the rounds [min..max]: game + X server (game, X server)")
    print(f"{'window':<18} {'program':<8} {'full exposure, ms':<40} {'patrol, ms of CPU per s':<40}")
    for maximised in (False, True):
        size = f"{SCREEN[0]}x{SCREEN[1]}" if maximised else "731x641 (stored)"
        for name, _ in programs:
            eg, ex, pg, px = results[(name, maximised)]
            e = [a + b for a, b in zip(eg, ex)]
            p = [a + b for a, b in zip(pg, px)]
            exposure = (f"{run.fmt(e, 2)} ({statistics.median(eg):.2f}, "
                        f"{statistics.median(ex):.2f})")
            patrol = (f"{run.fmt(p, 2)} ({statistics.median(pg):.2f}, "
                      f"{statistics.median(px):.2f})")
            print(f"{size:<18} {name:<8} {exposure:<40} {patrol:<40}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
