"""What a measurement needs of the machine, for the benchmark's Linux and Windows rows alike:
a private X server, and the CPU time the scheduler has counted for each thread.
"""

import os
import subprocess


class Xvfb:
    """A private X server on the first free display, told back by -displayfd."""

    SCREEN = "1280x1024x24"

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.SCREEN,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb ended before it named its display")
                number += chunk
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()


def thread_cpu_ns(pid):
    """Nanoseconds on a CPU so far, per thread, from the scheduler's own account.

    utime and stime count whole clock ticks of 10 ms: over 30 s, one tick is a tenth of
    what an idle Qt window costs, too coarse for a ratio against the floor."""
    times = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                times[tid] = int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # the thread ended meanwhile
    return times


def cpu_seconds_between(before, after):
    """CPU seconds between two thread_cpu_ns() samples; a thread born in between counts
    from zero."""
    return sum(ns - before.get(tid, 0) for tid, ns in after.items()) / 1e9
