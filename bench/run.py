#!/usr/bin/env python3
"""Measures the game against plain Qt programs of the same window, the Windows build under
Wine against a plain Win32 program of the same window, and the browser's build in headless
Chromium against a plain page of the same first frame, and prints one table.

usage: bench/run.py BIN_DIR [--windows WINDOWS_BIN_DIR] [--web SITE_DIR] [--quick]
       bench/run.py --web SITE_DIR [--quick]    (the browser's rows alone)

BIN_DIR holds mj_bench_game, mj_bench_scene, mj_bench_baseline and mj_bench_floor from the
release build; WINDOWS_BIN_DIR, where given, mj_bench_win32_game.exe and
mj_bench_win32_scene.exe from the windows preset, measured under Wine (bench/wine.py);
SITE_DIR, where given, the browser's static site (make web-build), measured against
bench/web/plain.js's page and the program alone in headless Chromium, and audited with
Lighthouse beside the plain page (bench/browser.py). Every
figure of the game is measured in the same run as those of the programs it is held against,
so the machine's state of the moment weighs on all alike. --quick shortens every measurement
(for trying the script, not for figures worth recording).
"""

import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import time

# What the benchmark shares with the tests: support/ at the top of the tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from mjsupport.measure import Xvfb, cpu_seconds_between, thread_cpu_ns  # noqa: E402

PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024
# Idle instances of each program, all running at once. A single instance's idle CPU moves
# by a third from one run to the next on this kind of machine; the median of six holds.
IDLE_INSTANCES = 6
# Under Wine a start-up run takes a quarter of a second and moves by a third under load:
# more of them than on Linux.
WINE_RUNS = 31
# Under Wine: one instance of each program at a time, so that its Wine server and desktop
# work for it alone; seconds from the first full frame to the idle span, and the span.
WINE_IDLE_SETTLE = 1.0
WINE_IDLE_SPAN = 6.0


class SessionBus:
    """A private D-Bus session bus, as every desktop session has. Without one, libdbus in
    each Qt program forks to start a bus (and fails), and the fork's copy-on-write faults
    land on whichever program has more memory mapped: here they cost the baseline 6 ms of a
    start-up run and the game 10 ms."""

    address = None

    def __enter__(self):
        self.proc = None
        if shutil.which("dbus-daemon"):
            self.proc = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            SessionBus.address = self.proc.stdout.readline().decode().strip() or None
        return self

    def __exit__(self, *exc):
        if self.proc is not None:
            self.proc.terminate()
            self.proc.wait()
        SessionBus.address = None


def environment(display=None):
    env = dict(os.environ)
    if SessionBus.address:
        env["DBUS_SESSION_BUS_ADDRESS"] = SessionBus.address
    else:
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("QT_QPA_PLATFORM", None)
    env.setdefault("XDG_RUNTIME_DIR", "/tmp/runtime-" + str(os.getuid()))
    if display is None:
        env["QT_QPA_PLATFORM"] = "offscreen"
        env.pop("DISPLAY", None)
    else:
        env["DISPLAY"] = display
    return env


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for " + str(pid))


def cpu_busy(before=None):
    """The machine's busy share of all cores since `before`, from /proc/stat."""
    with open("/proc/stat") as f:
        fields = [int(v) for v in f.readline().split()[1:]]
    idle_now, total_now = fields[3] + fields[4], sum(fields[:8])
    if before is None:
        return idle_now, total_now
    idle_then, total_then = before
    return 100.0 * (1.0 - (idle_now - idle_then) / max(1, total_now - total_then))


def run_json(cmd, env, timeout):
    out = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=timeout, check=True).stdout
    return json.loads(out.decode().strip().splitlines()[-1])


PHASES = [
    ("exec to main()", None, "main_ns"),
    ("main() to the first paint", "main_ns", "paint_ns"),
    ("the first paint and its flush", "paint_ns", "quit_ns"),
    ("closing, to the exit", "quit_ns", None),
]


def start_up(programs, display, runs):
    """Whole-process wall time from exec to exit after the first paint, by turns, and how
    long each phase of it took."""
    env = environment(display)
    times = {name: [] for name in programs}
    cpu = {name: [] for name in programs}
    phases = {name: {label: [] for label, _, _ in PHASES} for name in programs}
    for i in range(runs + 1):
        # By turns, and each program first in every other round: a program started right
        # after another finds the X server still working off what the other sent last.
        order = list(programs.items())
        for name, path in order if i % 2 == 0 else order[::-1]:
            t0 = time.monotonic_ns()
            proc = subprocess.Popen([path, "first-paint"], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL)
            out = proc.stdout.read()
            _, status, usage = os.wait4(proc.pid, 0)
            t1 = time.monotonic_ns()
            proc.returncode = os.waitstatus_to_exitcode(status)
            if proc.returncode != 0:
                raise RuntimeError(f"{name} first-paint run failed with {proc.returncode}")
            if i > 0:  # the first round only brings the files into the page cache
                times[name].append((t1 - t0) / 1e6)
                cpu[name].append((usage.ru_utime + usage.ru_stime) * 1000.0)
                steps = json.loads(out.decode().strip().splitlines()[-1])
                for label, start, end in PHASES:
                    a = steps[start] if start else t0
                    b = steps[end] if end else t1
                    phases[name][label].append((b - a) / 1e6)
    return times, cpu, phases


def idle(programs, display, instances, settle, span, memory_at):
    """CPU over `span` seconds and peak resident set, of several untouched instances each,
    all running at once."""
    env = environment(display)
    procs = []
    names = list(programs)
    for i in range(instances):
        # Each round starts the programs in another order: their 200 ms ticks keep the
        # phase they start with, and the X server serves whoever comes first in a tick first.
        for name in names[i % len(names):] + names[:i % len(names)]:
            procs.append((name, subprocess.Popen([programs[name], "idle"], env=env,
                                                 stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL)))
    started = time.monotonic()
    try:
        time.sleep(settle)
        first = {p.pid: thread_cpu_ns(p.pid) for _, p in procs}
        t_first = time.monotonic()
        time.sleep(max(0.0, started + memory_at - time.monotonic()))
        peak = {p.pid: peak_rss_kib(p.pid) for _, p in procs}
        time.sleep(max(0.0, t_first + span - time.monotonic()))
        last = {p.pid: thread_cpu_ns(p.pid) for _, p in procs}
        elapsed = time.monotonic() - t_first
        for name, p in procs:
            if p.poll() is not None:
                raise RuntimeError(f"{name} ended while idle")
    finally:
        for _, p in procs:
            p.send_signal(signal.SIGTERM)
        for _, p in procs:
            p.wait()
    cpu = {name: [] for name in programs}
    mem = {name: [] for name in programs}
    for name, p in procs:
        cpu[name].append(cpu_seconds_between(first[p.pid], last[p.pid]) / elapsed * 100.0)
        mem[name].append(peak[p.pid] / 1024.0)
    return cpu, mem


def timers(programs, display, ticks, shots):
    env = environment(display)
    procs = {
        "game": subprocess.Popen([programs["game"], "timers", str(ticks), str(shots)], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL),
        "baseline": subprocess.Popen([programs["baseline"], "timers", str(ticks)], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL),
    }
    deadline = time.monotonic() + ticks * 0.2 + 30
    results = {}
    try:
        for name, p in procs.items():
            out, _ = p.communicate(timeout=max(1.0, deadline - time.monotonic()))
            if p.returncode != 0:
                raise RuntimeError(f"{name} timers run failed with {p.returncode}")
            results[name] = json.loads(out.decode().strip().splitlines()[-1])
    finally:
        for p in procs.values():
            if p.poll() is None:
                p.kill()
                p.wait()

    def tick_errors(report):
        # The game runs on until its last beam is timed; only the asked-for ticks count.
        stamps = report["tick_ns"][:ticks + 1]
        errors, blame = [], []
        for i, (a, b) in enumerate(zip(stamps, stamps[1:])):
            errors.append(abs((b - a) / 1e6 - 200.0))
            # A long interval is the later tick's lateness, a short one the earlier's.
            late = i + 1 if b - a >= 200_000_000 else i
            blame.append((report["tick_busy_ns"][late] / 1e6, report["tick_wait_ns"][late] / 1e6))
        return errors, blame

    game_tick, game_tick_blame = tick_errors(results["game"])
    base_tick, base_tick_blame = tick_errors(results["baseline"])
    game = results["game"]
    return {
        "game_tick": game_tick,
        "game_tick_blame": game_tick_blame,
        "game_beam": [abs(ns / 1e6 - 100.0) for ns in game["beam_ns"]],
        "game_beam_blame": [(b / 1e6, w / 1e6)
                            for b, w in zip(game["beam_busy_ns"], game["beam_wait_ns"])],
        "baseline_tick": base_tick,
        "baseline_tick_blame": base_tick_blame,
    }


def worst(errors, blame):
    """The worst timer event and where its time went before the handler ran."""
    i = max(range(len(errors)), key=errors.__getitem__)
    busy, wait = blame[i]
    return f"{errors[i]:.3f}: own work {busy:.3f}, wait for a CPU {wait:.3f}"


def keys(programs, count):
    env = environment(None)
    game = run_json([programs["game"], "keys", str(count)], env, 120)
    base = run_json([programs["baseline"], "keys", str(count)], env, 120)
    return game, base


def p99(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(0.99 * (len(ordered) - 1))))]


def stats(values):
    return statistics.median(values), min(values), max(values)


def fmt(values, digits=1):
    med, lo, hi = stats(values)
    return f"{med:.{digits}f} [{lo:.{digits}f}..{hi:.{digits}f}]"


def main(argv):
    args = argv[1:]
    quick = "--quick" in args

    def option(name):
        if name not in args:
            return None
        at = args.index(name)
        return args[at + 1] if at + 1 < len(args) else ""

    windows_dir, web_dir = option("--windows"), option("--web")
    # Without BIN_DIR (with --web) only the browser's rows are measured.
    bin_dir = args[0] if args and not args[0].startswith("--") else None
    if "" in (windows_dir, web_dir) or (bin_dir is None and web_dir is None):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    linux = bin_dir is not None
    if not linux:
        bin_dir = ""
    programs = {"game": os.path.join(bin_dir, "mj_bench_game"),
                "baseline": os.path.join(bin_dir, "mj_bench_baseline")}
    # The game's first frame shown by a plain Qt program: the floor of start-up and memory.
    scene = {"scene": os.path.join(bin_dir, "mj_bench_scene")}
    floor = {"floor": os.path.join(bin_dir, "mj_bench_floor")}
    for path in (list(programs.values()) + list(scene.values()) + list(floor.values())
                 if linux else []):
        if not os.access(path, os.X_OK):
            print(f"bench: {path} is missing; build the release preset first", file=sys.stderr)
            return 2

    runs = 5 if quick else 21
    span = 6.0 if quick else 30.0
    ticks, shots = (20, 5) if quick else (150, 50)
    key_count = 1000 if quick else 10000

    began = time.monotonic()
    busy_before = cpu_busy()
    if linux:
        with SessionBus() as bus, Xvfb() as x:
            bus_note = ("a private session bus" if SessionBus.address else
                        "no session bus (dbus-daemon is missing): each program forks looking "
                        "for one")
            boot, boot_cpu, boot_phases = start_up({**programs, **scene}, x.display, runs)
            # Eighteen programs starting at once took about 2 s of both cores; with the scene
            # floor's six more, 5 s pass before the idle span begins.
            cpu, mem = idle({**programs, **scene, **floor}, x.display, IDLE_INSTANCES, 5.0,
                            span, min(10.0, span))
            tim = timers(programs, x.display, ticks, shots)
            game_keys, base_keys = keys(programs, key_count)
    win = None
    if windows_dir is not None:
        import wine
        win_runs, win_idle_runs = (5, 3) if quick else (WINE_RUNS, 21)
        win_span = 3.0 if quick else WINE_IDLE_SPAN
        try:
            win = wine.measure(windows_dir, win_runs, win_idle_runs, WINE_IDLE_SETTLE, win_span)
        except FileNotFoundError as e:
            print(f"bench: {e}", file=sys.stderr)
            return 2
    web, web_error = None, None
    lighthouse, lighthouse_error = None, None
    if web_dir is not None:
        import browser
        try:
            web = browser.measure(web_dir, quick)
        except browser.Missing as e:
            web_error = str(e)
            print(f"bench: the browser's rows fail: {web_error}", file=sys.stderr)
        try:
            lighthouse = browser.audit(web_dir, quick)
        except browser.Missing as e:
            lighthouse_error = str(e)
            print(f"bench: Lighthouse's rows are not measured: {lighthouse_error}",
                  file=sys.stderr)
    busy = cpu_busy(busy_before)

    rows = []
    held = 0
    bars = 0

    def row(figure, unit, game, base, ratio, bar, ok):
        nonlocal held, bars
        held += 1 if ok else 0
        bars += 1
        rows.append((figure, unit, game, base, ratio, bar, "held" if ok else "FAILED"))

    def note(figure, unit, game, base, ratio, bar, status=""):
        rows.append((figure, unit, game, base, ratio, bar, status))

    if linux:
        # start-up: against the scene floor, which paints the same first frame
        g, s = statistics.median(boot["game"]), statistics.median(boot["scene"])
        r = g / s
        row("start-up to first painted frame", "ms", fmt(boot["game"]), fmt(boot["scene"]) + " scene",
            f"{r:.2f}", "game/scene <= 1.05", r <= 1.05)

        g, s = statistics.median(boot_cpu["game"]), statistics.median(boot_cpu["scene"])
        note("  the same runs' CPU time (user + system)", "ms", fmt(boot_cpu["game"]),
             fmt(boot_cpu["scene"]) + " scene", f"{g / s:.2f}", "(no bar: less hit by load)")

        for label, _, _ in PHASES:
            g = statistics.median(boot_phases["game"][label])
            s = statistics.median(boot_phases["scene"][label])
            note(f"  {label}", "ms", fmt(boot_phases["game"][label]),
                 fmt(boot_phases["scene"][label]) + " scene", f"{g - s:+.1f}", "(no bar: game - scene)")

        g, b = statistics.median(boot["game"]), statistics.median(boot["baseline"])
        note("  the empty window, painting next to nothing", "ms", "-", fmt(boot["baseline"]),
             f"{g / b:.2f}", "(no bar: game/baseline)")
        g, b = statistics.median(boot_cpu["game"]), statistics.median(boot_cpu["baseline"])
        note("    its CPU time", "ms", "-", fmt(boot_cpu["baseline"]), f"{g / b:.2f}",
             "(no bar: game/baseline)")
        g = statistics.median(boot_phases["game"][PHASES[2][0]])
        b = statistics.median(boot_phases["baseline"][PHASES[2][0]])
        note(f"    {PHASES[2][0]}", "ms", "-", fmt(boot_phases["baseline"][PHASES[2][0]]),
             f"{g - b:+.1f}", "(no bar: game - baseline)")

        # idle CPU: against the floor, which repaints what any program showing the patrol must
        g, f = statistics.median(cpu["game"]), statistics.median(cpu["floor"])
        r = g / f if f > 0 else float("inf")
        row(f"idle CPU over {span:.0f} s, patrol running", "% core", fmt(cpu["game"], 3),
            fmt(cpu["floor"], 3) + " floor", f"{r:.2f}", "game/floor <= 1.1 and game < 0.5 %",
            r <= 1.1 and g < 0.5)

        b = statistics.median(cpu["baseline"])
        note("  the empty window, repainting nothing", "% core", "-", fmt(cpu["baseline"], 3),
             f"{g / b:.2f}" if b > 0 else "-", "(no bar: game/baseline)")

        # key-down
        key_us = [ns / 1000.0 for ns in game_keys["key_ns"]]
        base_us = [ns / 1000.0 for ns in base_keys["key_ns"]]
        painted, minimal = game_keys["painted"], game_keys["minimal"]
        area_ratios = [p / m for p, m in zip(painted, minimal) if m > 0]
        unasked = sum(p for p, m in zip(painted, minimal) if m == 0)
        total_ratio = sum(painted) / sum(minimal)
        r = statistics.median(key_us) / statistics.median(base_us)
        area_ok = max(area_ratios) <= 1.05 and unasked == 0
        note("cost of one key-down, with its repaint", "us", fmt(key_us), fmt(base_us), f"{r:.1f}",
             "report", "reported")
        row("  repainted / minimal area per key-down", "x", fmt(area_ratios, 3), "-",
            f"{total_ratio:.3f}", "<= 1.05 (every key)", area_ok)

        # timers
        tick, beam, btick = tim["game_tick"], tim["game_beam"], tim["baseline_tick"]
        timer_ok = all(statistics.median(v) <= 2.0 and p99(v) <= 2.0 for v in (tick, beam))
        row("timer error: patrol tick vs 200 ms", "ms",
            fmt(tick, 3) + f" p99 {p99(tick):.3f}", fmt(btick, 3) + f" p99 {p99(btick):.3f}",
            "-", "median, p99 <= 2 ms", timer_ok)
        note("  beam lifetime vs 100 ms", "ms", fmt(beam, 3) + f" p99 {p99(beam):.3f}", "-", "-",
             "(same bar)")
        note("  the worst tick, and before its handler", "ms",
             worst(tick, tim["game_tick_blame"]), worst(btick, tim["baseline_tick_blame"]), "-",
             "(no bar: the rest passed before the wake-up)")
        note("  the worst beam, and before its handler", "ms",
             worst(beam, tim["game_beam_blame"]), "-", "-", "(no bar: as above)")

        # memory: against the scene floor, which holds the same pictures and widgets
        g, s = statistics.median(mem["game"]), statistics.median(mem["scene"])
        r = g / s
        row("peak memory (VmHWM) after 10 s", "MiB", fmt(mem["game"]), fmt(mem["scene"]) + " scene",
            f"{r:.2f}", "game/scene <= 1.05", r <= 1.05)
        b = statistics.median(mem["baseline"])
        note("  the empty window", "MiB", "-", fmt(mem["baseline"]), f"{g / b:.2f}",
             "(no bar: game/baseline)")

    if win is not None:
        frame, from_exec, phases = win["frame"], win["from_exec"], win["phases"]
        # The player sees two windows of the game at its first frame: Form1 and the task
        # bar's entry, which carries the application's title where Form1 carries its
        # caption. So the floor with the bar shows both; the one-window program beside it
        # tells what the entry costs under Wine.
        g, e = statistics.median(frame["game"]), statistics.median(frame["entry"])
        r = g / e
        row("Windows, Wine: start-up to the first full frame, from the entry", "ms",
            fmt(frame["game"]), fmt(frame["entry"]) + " win32+entry", f"{r:.3f}",
            "game/win32+entry <= 1.05", r <= 1.05)
        s = statistics.median(frame["scene"])
        note("  the plain program without a task bar entry window", "ms", "-",
             fmt(frame["scene"]) + " win32", f"{g / s:.2f}", "(no bar: game/win32)")
        g, s = statistics.median(win["cpu"]["game"]), statistics.median(win["cpu"]["scene"])
        note("  the same runs' CPU time (user + system), Wine's start counted", "ms",
             fmt(win["cpu"]["game"]), fmt(win["cpu"]["scene"]) + " win32", f"{g / s:.2f}",
             "(no bar: less hit by load)")
        if win["clock_ok"]:
            g, s = statistics.median(from_exec["game"]), statistics.median(from_exec["scene"])
            note("  from the exec, Wine's own start counted", "ms", fmt(from_exec["game"]),
                 fmt(from_exec["scene"]) + " win32", f"{g / s:.2f}", "(no bar: game/win32)")
            for label, _, _ in wine.PHASES:
                g = statistics.median(phases["game"][label])
                s = statistics.median(phases["scene"][label])
                note(f"  {label}", "ms", fmt(phases["game"][label]),
                     fmt(phases["scene"][label]) + " win32", f"{g - s:+.1f}",
                     "(no bar: game - win32)")
        else:
            note("  from the exec", "ms", "-", "-", "-",
                 "(not shown: Wine's counter is not the host's monotonic clock here)")
        cpu_w, own_w, wine_w = win["idle"], win["own"], win["wine"]
        g, s = statistics.median(cpu_w["game"]), statistics.median(cpu_w["scene"])
        r = g / s if s > 0 else float("inf")
        row(f"Windows, Wine: idle CPU over {win_span:.0f} s, patrol running", "% core",
            fmt(cpu_w["game"], 3), fmt(cpu_w["scene"], 3) + " win32", f"{r:.3f}",
            "game/win32 <= 1.1", r <= 1.1)
        for label, values in (("  the program's own process", own_w),
                              ("  Wine's server and desktop, for it alone", wine_w)):
            g, s = statistics.median(values["game"]), statistics.median(values["scene"])
            note(label, "% core", fmt(values["game"], 3), fmt(values["scene"], 3) + " win32",
                 f"{g / s:.2f}" if s > 0 else "-", "(no bar: game/win32)")

    if web is not None or web_error is not None:
        browser.add_rows(web, web_error, row, note, fmt)
    if lighthouse is not None or lighthouse_error is not None:
        browser.add_audit_rows(lighthouse, lighthouse_error, row, note, fmt)

    header = ("figure", "unit", "game: median [min..max]", "other: median [min..max]",
              "ratio", "bar", "")
    widths = [max(len(str(x[i])) for x in rows + [header]) for i in range(len(header))]
    print(f"monsterjagd bench, {time.strftime('%Y-%m-%d %H:%M')}, {platform.node()}, "
          f"{os.cpu_count()} cpus, {platform.release()}"
          + (" (quick: figures not for recording)" if quick else ""))
    print(f"machine busy {busy:.0f} % of all cores during the run (load "
          f"{open('/proc/loadavg').read().split()[0]}); other work on it weighs on both sides")
    if linux:
        print(f"every program runs on a private X server, with {bus_note}")
        print(f"samples: start-up {runs} runs each; idle {IDLE_INSTANCES} instances each; "
              f"{len(tick)} ticks, {len(beam)} beams; {len(key_us)} key-downs")
    if win is not None:
        print(f"Windows: {len(win['frame']['game'])} start-up runs and "
              f"{len(win['idle']['game'])} idle runs each, by turns, under Wine "
              f"({wine.wine_version()}); each program in a prefix, Wine server, virtual "
              "desktop and X server of its own")
    if web is not None:
        print(browser.describe(web))
    if lighthouse is not None:
        print(browser.describe_audit(lighthouse))
    for line in [header] + rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(line, widths)).rstrip())
    print(f"took {time.monotonic() - began:.0f} s"
          + (f", of which {win['seconds']:.0f} s for the Windows rows" if win else "")
          + (f", {web['seconds']:.0f} s for the browser's rows" if web else "")
          + (f", {lighthouse['seconds']:.0f} s for Lighthouse's" if lighthouse else ""))
    print(f"bars held: {held}/{bars}")
    # Rows that could not be measured fail the run, not only their bars; Lighthouse's only
    # fail their bars, saying why: it comes from npm, which a machine may not reach.
    return 1 if web_error is not None else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
