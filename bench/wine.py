"""The Windows build's rows of the bench: the game (mj_bench_win32_game.exe, the shipped game
with the message probe around it) against the plainest Win32 program of the same first frame,
both under Wine, in the same run, by turns. Start-up is held to that program built with a
task bar entry window like the game's (mj_bench_win32_entry.exe), since the player sees
that entry too; idle CPU to the one-window program (mj_bench_win32_scene.exe), whose
start-up is shown beside the others without a bar.

Each program runs in a Wine prefix of its own, with its own Wine server and its own virtual
desktop on its own X server, all kept running for the whole measurement. So a start-up run
finds Wine already up, as a player's second start would, and over an idle span everything
the server and the desktop do is done for that one program: its idle figure counts them with
its own process. Only the X server is left out, as on the Linux side.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# What the benchmark shares with the tests: support/ at the top of the tree.
SUPPORT = os.path.join(HERE, "..", "support")
sys.path.insert(0, SUPPORT)
from mjsupport.measure import Xvfb, cpu_seconds_between, thread_cpu_ns  # noqa: E402
from mjsupport.wine import wine_env  # noqa: E402

PROGRAMS = {"game": "mj_bench_win32_game.exe", "scene": "mj_bench_win32_scene.exe"}
# The plain program with a task bar entry window like the game's: start-up only (the floor
# its bar holds the game to), in a desktop of its own too.
ENTRY = ("entry", "mj_bench_win32_entry.exe")


def now_ns():
    """The host's clock Wine's performance counter reads, so that the programs' own times
    and the exec's compare."""
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW)


class WineDesktop:
    """A prefix (made once, as the Windows tests make theirs: a virtual desktop of fixed
    size), a private X server for its desktop, and its Wine server running until the end."""

    def __init__(self, prefix):
        self.prefix = os.path.abspath(prefix)

    def __enter__(self):
        made = subprocess.run([sys.executable, "-m", "mjsupport.wine_prefix", self.prefix],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              env=dict(os.environ, PYTHONPATH=SUPPORT))
        if made.returncode != 0:
            raise RuntimeError(f"cannot make the Wine prefix {self.prefix}: "
                               + made.stderr.decode(errors="replace")[-500:])
        self.x = Xvfb().__enter__()
        self.env = wine_env(os.environ, self.prefix)
        self.env["DISPLAY"] = self.x.display
        self.env.pop("WAYLAND_DISPLAY", None)
        # A server left behind by a run that was cut short goes first. This one is kept up
        # while no program runs, so that no run pays for the server's start or its end.
        self.server("-k")
        self.server("-w")
        if self.server("-p") != 0:
            raise RuntimeError(f"cannot start the Wine server of {self.prefix}")
        return self

    def server(self, option):
        try:
            return subprocess.run(["wineserver", option], env=self.env, timeout=60,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode
        except subprocess.TimeoutExpired:
            return -1

    def __exit__(self, *exc):
        self.server("-k")
        self.server("-w")
        self.x.__exit__(*exc)

    def start(self, exe, mode, stdout):
        # Never through a pipe: the desktop and the services a first program starts would
        # inherit it and hold it open.
        return subprocess.Popen(["wine", exe, mode], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=stdout, stderr=subprocess.DEVNULL)

    def own_processes(self):
        """The Wine server, the desktop and Wine's services of this prefix: every process
        started with its WINEPREFIX."""
        tag = b"WINEPREFIX=" + self.prefix.encode() + b"\0"
        pids = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if tag in f.read() + b"\0":
                        pids.append(int(pid))
            except OSError:
                pass  # ended meanwhile, or not ours to read
        return pids


def wine_version():
    try:
        return subprocess.run(["wine", "--version"], capture_output=True, text=True,
                              timeout=30).stdout.strip() or "Wine"
    except (OSError, subprocess.TimeoutExpired):
        return "Wine"


def process_cpu_ns(pids):
    out = {}
    for pid in pids:
        try:
            out[pid] = thread_cpu_ns(pid)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return out


def cpu_between(before, after):
    return sum(cpu_seconds_between(before.get(pid, {}), times) for pid, times in after.items())


PHASES = [
    ("exec to the entry (Wine's start)", None, "entry_ns"),
    ("the entry to wWinMain (C runtime, static objects)", "entry_ns", "main_ns"),
    ("wWinMain to the first paint message", "main_ns", "first_paint_ns"),
    ("the first paint message to the full frame", "first_paint_ns", "frame_ns"),
    ("the frame's flush", "frame_ns", "flushed_ns"),
    ("closing, to the exit", "flushed_ns", None),
]


def start_up(desktops, programs, runs):
    """The first full frame, by turns, the order turned by one every round: each program
    takes each place in a round as often as the others, and none follows itself (a program
    started right after itself would find its desktop still busy with its last exit). The
    first round only brings Wine's and the programs' files into the page cache and starts
    the desktops."""
    phases = {name: {label: [] for label, _, _ in PHASES} for name in programs}
    frame = {name: [] for name in programs}
    from_exec = {name: [] for name in programs}
    cpu = {name: [] for name in programs}
    clock_ok = True
    order = list(programs)
    for i in range(runs + 1):
        turn = i % len(order)
        for name in order[turn:] + order[:turn]:
            with tempfile.TemporaryFile() as out:
                t0 = now_ns()
                proc = desktops[name].start(programs[name], "first-paint", out)
                watchdog = threading.Timer(120, proc.kill)
                watchdog.start()
                _, status, usage = os.wait4(proc.pid, 0)
                t1 = now_ns()
                watchdog.cancel()
                proc.returncode = os.waitstatus_to_exitcode(status)
                out.seek(0)
                text = out.read().decode(errors="replace").strip()
            if proc.returncode != 0 or not text:
                raise RuntimeError(f"{name} first-paint run under Wine failed with "
                                   f"{proc.returncode} (killed after 120 s without a full frame?)")
            if i == 0:
                continue
            cpu[name].append((usage.ru_utime + usage.ru_stime) * 1000.0)
            steps = json.loads(text.splitlines()[-1])
            clock_ok = clock_ok and t0 <= steps["entry_ns"] <= steps["exit_ns"] <= t1
            frame[name].append((steps["frame_ns"] - steps["entry_ns"]) / 1e6)
            from_exec[name].append((steps["frame_ns"] - t0) / 1e6)
            for label, a, b in PHASES:
                start = steps[a] if a else t0
                end = steps[b] if b else t1
                phases[name][label].append((end - start) / 1e6)
    return frame, from_exec, cpu, phases, clock_ok


def wait_for_frame(name, proc, out, timeout=120):
    """Until the program says its first full frame is there."""
    deadline = time.monotonic() + timeout
    while True:
        out.seek(0)
        if out.read().endswith(b"\n"):
            return
        if proc.poll() is not None:
            raise RuntimeError(f"{name} ended under Wine with {proc.returncode} before its "
                               "first full frame")
        if time.monotonic() > deadline:
            raise RuntimeError(f"{name} showed no full frame in {timeout} s under Wine")
        time.sleep(0.05)


def idle(desktops, programs, runs, settle, span):
    """CPU over `span` seconds of one untouched instance of each program at once, each in
    its own desktop, in `runs` rounds, from `settle` seconds after both have shown their
    first full frame: its own process, and the Wine server and desktop working for it
    alone."""
    own = {name: [] for name in programs}
    wine = {name: [] for name in programs}
    order = list(programs)
    for i in range(runs):
        procs = {}
        outs = {name: tempfile.TemporaryFile() for name in programs}
        try:
            for name in order if i % 2 == 0 else order[::-1]:
                procs[name] = desktops[name].start(programs[name], "idle", outs[name])
            for name in programs:
                wait_for_frame(name, procs[name], outs[name])
            time.sleep(settle)
            others = {name: [p for p in desktops[name].own_processes() if p != procs[name].pid]
                      for name in programs}
            first = {name: (thread_cpu_ns(procs[name].pid), process_cpu_ns(others[name]))
                     for name in programs}
            t_first = time.monotonic()
            time.sleep(span)
            last = {name: (thread_cpu_ns(procs[name].pid), process_cpu_ns(others[name]))
                    for name in programs}
            elapsed = time.monotonic() - t_first
            for name, p in procs.items():
                if p.poll() is not None:
                    raise RuntimeError(f"{name} ended while idle under Wine")
        finally:
            for p in procs.values():
                p.terminate()
            for p in procs.values():
                p.wait()
            for out in outs.values():
                out.close()
        for name in programs:
            own[name].append(cpu_seconds_between(first[name][0], last[name][0]) / elapsed * 100)
            wine[name].append(cpu_between(first[name][1], last[name][1]) / elapsed * 100)
    return own, wine


def measure(bin_dir, runs, idle_runs, settle, span):
    """Every Windows figure, or raises when a program is missing."""
    programs = {name: os.path.join(bin_dir, exe) for name, exe in PROGRAMS.items()}
    entry_name, entry_exe = ENTRY
    booted = {**programs, entry_name: os.path.join(bin_dir, entry_exe)}
    for path in booted.values():
        if not os.path.isfile(path):
            raise FileNotFoundError(f"{path} is missing; build the windows preset first")
    if shutil.which("wine") is None or shutil.which("wineserver") is None:
        raise FileNotFoundError("wine is missing (tools/install-deps.sh bench installs it)")
    prefixes = os.path.join(os.path.dirname(os.path.abspath(bin_dir)), "bench")
    began = time.monotonic()
    desktops = {}
    try:
        for name in booted:
            desktops[name] = WineDesktop(os.path.join(prefixes, "wine-" + name)).__enter__()
        frame, from_exec, cpu, phases, clock_ok = start_up(desktops, booted, runs)
        # Its server and desktop would only add to the machine's load over the idle spans.
        desktops.pop(entry_name).__exit__(None, None, None)
        own, wine = idle(desktops, programs, idle_runs, settle, span)
    finally:
        for d in desktops.values():
            d.__exit__(None, None, None)
    return {"frame": frame, "from_exec": from_exec, "cpu": cpu, "phases": phases,
            "clock_ok": clock_ok, "seconds": time.monotonic() - began,
            "own": own, "wine": wine,
            "idle": {name: [a + b for a, b in zip(own[name], wine[name])] for name in programs}}
