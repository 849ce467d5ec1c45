"""Shared fixture of the end-to-end tests.

Each test gets a private X server (Xvfb picks a free display itself), starts the real game
on it and looks at it from outside only: window properties through xwininfo, xprop and
xdotool, pixels through ImageMagick's import, keys through xdotool. Every process a test
starts is killed when the test ends, also when it fails or is killed itself.
"""

import argparse
import ctypes
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback

# --------------------------------------------------------------------------- processes

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_test():
    # A test killed by CTest's timeout gets no chance to clean up; its children then go
    # with it instead of holding an X display for ever.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def _sigterm(signum, frame):
    raise SystemExit(f"killed by signal {signum}")


signal.signal(signal.SIGTERM, _sigterm)
signal.signal(signal.SIGHUP, _sigterm)


class TestFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wait_for(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate until it returns something truthy; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--game", required=True, help="the game's binary")
    p.add_argument("--replay", required=True, help="the headless rules driver")
    p.add_argument("--assets", required=True, help="folder with the game's pictures")
    p.add_argument("--cases", default=None, help="which group of a test's cases to run")
    return p.parse_args()


def main(test):
    """Runs test(args) and turns its outcome into an exit status CTest understands."""
    args = parse_args()
    try:
        test(args)
    except TestFailure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        sys.exit(1)
    except SystemExit:
        raise
    except BaseException:
        traceback.print_exc()
        sys.exit(1)
    print("PASS")


def game_env(display=None):
    """The environment of a plain X11 desktop session, whatever the test runner set."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET"):
        env.pop(name, None)
    if display is not None:
        env["DISPLAY"] = display
    return env


class Session:
    """A private X server, optionally with a window manager, and what runs on it."""

    def __init__(self, screen=(1024, 800), window_manager=False):
        self.screen = screen
        self.window_manager = window_manager
        self._procs = []
        self.tmp = None
        self.display = None
        self.env = None

    TOOLS = ("Xvfb", "xdotool", "xwininfo", "xprop", "import")

    def __enter__(self):
        needed = self.TOOLS + (("openbox", "wmctrl") if self.window_manager else ())
        missing = [t for t in needed if shutil.which(t) is None]
        check(not missing, f"missing {', '.join(missing)}: scripts/install-deps.sh installs them")
        self.tmp = tempfile.mkdtemp(prefix="mj-e2e-")
        try:
            self._start_x()
            if self.window_manager:
                self._start_openbox()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for p in reversed(self._procs):
            _stop(p)
        self._procs.clear()
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def spawn(self, argv, env=None, log=None, **kw):
        out = open(os.path.join(self.tmp, log), "wb") if log else subprocess.DEVNULL
        p = subprocess.Popen(argv, env=env if env is not None else self.env,
                             stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                             preexec_fn=die_with_test, start_new_session=True, **kw)
        if log:
            out.close()
            p.log_path = os.path.join(self.tmp, log)
        self._procs.append(p)
        return p

    def run(self, *argv, timeout=20, check_status=True):
        r = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=timeout, preexec_fn=die_with_test)
        if check_status and r.returncode != 0:
            raise TestFailure(f"{' '.join(argv)} failed with {r.returncode}: "
                              f"{r.stderr.decode(errors='replace').strip()}")
        return r.stdout.decode(errors="replace")

    def _start_x(self):
        rfd, wfd = os.pipe()
        w, h = self.screen
        self.xvfb = self.spawn(["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{w}x{h}x24",
                                "-nolisten", "tcp", "-noreset"],
                               env=dict(os.environ), log="xvfb.log", pass_fds=(wfd,))
        os.close(wfd)
        number = b""
        deadline = time.monotonic() + 20
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([rfd], [], [], max(left, 0))
                if not ready:
                    raise TestFailure("Xvfb did not report its display within 20 s")
                chunk = os.read(rfd, 64)
                if not chunk:
                    raise TestFailure("Xvfb ended before it reported a display: "
                                      + _tail(self.xvfb.log_path))
                number += chunk
        finally:
            os.close(rfd)
        self.display = ":" + number.decode().strip()
        self.env = game_env(self.display)
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.tmp, "config")
        self.env["XDG_CACHE_HOME"] = os.path.join(self.tmp, "cache")
        self.env["XDG_RUNTIME_DIR"] = self.tmp
        os.chmod(self.tmp, 0o700)

    def _start_openbox(self):
        self.openbox = self.spawn(["openbox"], log="openbox.log")

        def managed():
            if self.openbox.poll() is not None:
                raise TestFailure("openbox ended: " + _tail(self.openbox.log_path))
            out = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_status=False)
            return "window id" in out
        wait_for(managed, 20, what="openbox to manage the screen")

    # ------------------------------------------------------------------ the game

    def start_game(self, game, args=(), name="game"):
        p = self.spawn([game, *args], log=f"{name}.log")
        p.name = name
        return p

    def find_windows(self, name):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(name)}$",
                       check_status=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name, proc=None, timeout=15):
        def found():
            if proc is not None and proc.poll() is not None:
                raise TestFailure(f"the game ended with {proc.returncode} before its window "
                                  f"showed: {_tail(proc.log_path)}")
            wins = self.find_windows(name)
            return wins[0] if len(wins) == 1 else None
        return wait_for(found, timeout, what=f"one visible window named {name!r}")

    def geometry(self, window):
        """Client area's absolute top-left and size, as xwininfo gives them."""
        out = self.run("xwininfo", "-id", str(window))
        field = lambda label: int(re.search(label + r":\s+(-?\d+)", out).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def frame_extents(self, window):
        out = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check_status=False)
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return tuple(int(v) for v in m.groups()) if m else None

    def focus(self, window):
        if self.window_manager:
            self.run("xdotool", "windowactivate", "--sync", str(window))
        else:
            self.run("xdotool", "windowfocus", "--sync", str(window))

    def key(self, *keys, delay_ms=30):
        self.run("xdotool", "key", "--delay", str(delay_ms), *keys)

    def shot(self, window):
        return Image.from_ppm(self.run_bytes("import", "-silent", "-window", str(window),
                                             "-depth", "8", "ppm:-"))

    def burst(self, window, count, action, lead=0.2):
        """Grabs count pictures of the window back to back and runs action meanwhile: for
        what shows for a moment only."""
        folder = tempfile.mkdtemp(dir=self.tmp)
        grab = subprocess.Popen(["import", "-silent", "-snaps", str(count), "-window",
                                 str(window), "-depth", "8", os.path.join(folder, "f%03d.ppm")],
                                env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                preexec_fn=die_with_test)
        try:
            time.sleep(lead)
            action()
            _, err = grab.communicate(timeout=30)
        finally:
            if grab.poll() is None:
                grab.kill()
                grab.wait()
        check(grab.returncode == 0, f"import -snaps failed: {err.decode(errors='replace')}")
        frames = []
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                frames.append(Image.from_ppm(f.read()))
        shutil.rmtree(folder, ignore_errors=True)
        return frames

    def run_bytes(self, *argv, timeout=20):
        r = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=timeout, preexec_fn=die_with_test)
        if r.returncode != 0:
            raise TestFailure(f"{' '.join(argv)} failed: {r.stderr.decode(errors='replace')}")
        return r.stdout


def wait_exit(proc, timeout, what=None):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise TestFailure(f"{what or getattr(proc, 'name', 'the process')}: "
                          f"the game still runs {timeout} s later")


def _stop(p):
    if p.poll() is not None:
        return
    for sig, grace in ((signal.SIGTERM, 3), (signal.SIGKILL, 5)):
        try:
            os.killpg(p.pid, sig)
        except ProcessLookupError:
            pass
        try:
            p.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            continue


def _tail(path, n=2000):
    try:
        with open(path, "rb") as f:
            return f.read()[-n:].decode(errors="replace")
    except OSError:
        return "(no log)"


def log_of(proc):
    return _tail(proc.log_path)


# --------------------------------------------------------------------------- pictures

class Image:
    """24-bit RGB pixels, rows top to bottom."""

    def __init__(self, width, height, data):
        self.w, self.h, self.data = width, height, bytes(data)

    @staticmethod
    def from_ppm(blob):
        fields, pos = [], 0
        while len(fields) < 4:
            while blob[pos:pos + 1].isspace():
                pos += 1
            if blob[pos:pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            end = pos
            while not blob[end:end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        magic, w, h, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6" or maxval != 255:
            raise TestFailure(f"unexpected picture format {magic!r} {maxval}")
        pos += 1
        return Image(w, h, blob[pos:pos + w * h * 3])

    @staticmethod
    def from_bmp(path):
        with open(path, "rb") as f:
            blob = f.read()
        check(blob[:2] == b"BM", f"{path} is not a BMP")
        offset = struct.unpack_from("<I", blob, 10)[0]
        w, h = struct.unpack_from("<ii", blob, 18)
        bpp = struct.unpack_from("<H", blob, 28)[0]
        check(bpp in (24, 32), f"{path}: {bpp} bits per pixel")
        step = bpp // 8
        stride = (w * step + 3) & ~3
        rows = []
        for y in range(abs(h)):
            src = y if h < 0 else abs(h) - 1 - y
            row = blob[offset + src * stride: offset + src * stride + w * step]
            out = bytearray(w * 3)
            out[0::3] = row[2::step]
            out[1::3] = row[1::step]
            out[2::3] = row[0::step]
            rows.append(bytes(out))
        return Image(w, abs(h), b"".join(rows))

    def px(self, x, y):
        i = (y * self.w + x) * 3
        return self.data[i:i + 3]

    def row(self, y):
        return self.data[y * self.w * 3:(y + 1) * self.w * 3]

    def write_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.w, self.h) + self.data)


def _inside(x, y, rects):
    return any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in rects)


class Sprite:
    """A picture drawn with a key colour (its bottom-left pixel) left out."""

    def __init__(self, image):
        self.image = image
        self.w, self.h = image.w, image.h
        self.key = image.px(0, image.h - 1)
        self.opaque = [(x, y, image.px(x, y)) for y in range(image.h) for x in range(image.w)
                       if image.px(x, y) != self.key]

    def _anchor(self, ignore):
        """The horizontal run of drawn pixels with the most colours, to search for quickly."""
        best = None
        for y in range(self.h):
            x = 0
            while x < self.w:
                start = x
                while (x < self.w and self.image.px(x, y) != self.key
                       and not _inside(x, y, ignore) and x - start < 16):
                    x += 1
                if x - start >= 6:
                    run = b"".join(self.image.px(i, y) for i in range(start, x))
                    score = len({run[i:i + 3] for i in range(0, len(run), 3)})
                    if best is None or score > best[0]:
                        best = (score, start, y, run)
                x = max(x, start + 1)
        check(best is not None, "the picture has no run of drawn pixels to look for")
        return best[1:]

    def find(self, shot, ignore=()):
        """Every position where all drawn pixels (but those in ignore) show unchanged."""
        ax, ay, run = self._anchor(ignore)
        hits = []
        for sy in range(ay, shot.h - (self.h - ay) + 1):
            row = shot.row(sy)
            at = row.find(run)
            while at >= 0:
                if at % 3 == 0:
                    x, y = at // 3 - ax, sy - ay
                    if 0 <= x <= shot.w - self.w and self.matches(shot, x, y, ignore):
                        hits.append((x, y))
                at = row.find(run, at + 1)
        return hits

    def matches(self, shot, x, y, ignore=()):
        data, w = shot.data, shot.w
        for dx, dy, rgb in self.opaque:
            i = ((y + dy) * w + x + dx) * 3
            if data[i:i + 3] != rgb and not _inside(dx, dy, ignore):
                return False
        return True


class Pictures:
    """The game's pictures and how the scene stacks them, to work out what a client pixel
    must show for a given state of the scene."""

    BACKGROUND_AT = (40, 48)
    BEAM_HEIGHT = 9

    def __init__(self, assets):
        self.background = Image.from_bmp(os.path.join(assets, "background.bmp"))
        self.figure = Sprite(Image.from_bmp(os.path.join(assets, "figure.bmp")))
        self.flame = Image.from_bmp(os.path.join(assets, "flame.bmp"))
        self.monster = Sprite(Image.from_bmp(os.path.join(assets, "monster.bmp")))
        self._figure_px = {(x, y): c for x, y, c in self.figure.opaque}
        self._monster_px = {(x, y): c for x, y, c in self.monster.opaque}

    def expected(self, x, y, state, face):
        """What the client pixel (x, y) shows: window, background, figure, beam, monster."""
        colour = face
        bx, by = self.BACKGROUND_AT
        if 0 <= x - bx < self.background.w and 0 <= y - by < self.background.h:
            colour = self.background.px(x - bx, y - by)
        fx, fy = state["figure"]
        colour = self._figure_px.get((x - fx, y - fy), colour)
        lx, ly, lw = state["beam"]
        if 0 <= x - lx < min(lw, self.flame.w) and 0 <= y - ly < self.BEAM_HEIGHT:
            colour = self.flame.px(x - lx, y - ly)
        if "monster" in state:
            mx, my = state["monster"]
            colour = self._monster_px.get((x - mx, y - my), colour)
        return colour

    def mismatches(self, shot, rect, state, face):
        x0, y0, w, h = rect
        bad = []
        for y in range(max(y0, 0), min(y0 + h, shot.h)):
            for x in range(max(x0, 0), min(x0 + w, shot.w)):
                if shot.px(x, y) != self.expected(x, y, state, face):
                    bad.append((x, y))
        return bad


# The figure's muzzle, where the beam covers it; the figure is searched for without it.
MUZZLE = (57, 20, 19, 13)


def locate(sprite, shot, ignore=()):
    hits = sprite.find(shot, ignore)
    return hits[0] if len(hits) == 1 else None


def look_for_monster(session, window, pictures, tries=3):
    """A picture of the window and where the monster is in it. A picture can catch a repaint
    half done (the monster's old and new place are flushed apart), so a miss is looked at
    again before it counts."""
    for _ in range(tries):
        shot = session.shot(window)
        hits = pictures.monster.find(shot)
        if len(hits) == 1:
            return shot, hits[0]
    raise TestFailure(f"the monster shows {len(hits)} times in {tries} pictures in a row: "
                      f"{hits}{keep_picture(shot, 'monster')}")


def keep_picture(shot, what):
    """Stores a picture a failure is about where MJ_E2E_PICTURES names a folder."""
    folder = os.environ.get("MJ_E2E_PICTURES")
    if not folder:
        return " (set MJ_E2E_PICTURES to a folder to keep the picture)"
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"{what}-{os.getpid()}-{time.monotonic_ns()}.ppm")
    shot.write_ppm(path)
    return f" (picture kept in {path})"


# --------------------------------------------------------------------------- rules

_STATE = re.compile(r"figure=(-?\d+),(-?\d+) beam=(-?\d+),(-?\d+),(-?\d+) "
                    r"monster=(-?\d+),(-?\d+) lives=(\d+) ammo=(\d+) score=(\d+) "
                    r"timer1=(\w+) timer2=(\w+) dir=(\d)")


def replay(binary, commands):
    """The scene after each command, as the headless rules driver works it out."""
    r = subprocess.run([binary], input="".join(c + "\n" for c in commands).encode(),
                       capture_output=True, timeout=20, env=game_env())
    check(r.returncode == 0, f"replay failed with {r.returncode}: {r.stderr.decode()}")
    states = []
    for line in r.stdout.decode().splitlines():
        m = _STATE.fullmatch(line.strip())
        if not m:
            states.append(line.strip())
            continue
        v = m.groups()
        states.append({"figure": (int(v[0]), int(v[1])),
                       "beam": (int(v[2]), int(v[3]), int(v[4])),
                       "monster": (int(v[5]), int(v[6])),
                       "lives": int(v[7]), "ammo": int(v[8]), "score": int(v[9]),
                       "timer1": v[10], "timer2": v[11], "dir": int(v[12])})
    return states


# The patrol from the start in an unscrolled window: 440 down to 35 in 81 ticks, then
# back and forth between 35 and 505, 188 ticks a round.
PATROL_START, PATROL_LOW, PATROL_HIGH = 440, 35, 505
_TO_LOW = (PATROL_START - PATROL_LOW) // 5
_LEG = (PATROL_HIGH - PATROL_LOW) // 5


def patrol_ticks(left, rounds=4):
    """The tick counts at which the patrol, never hit, stands at Left left."""
    ticks = []
    if (PATROL_START - left) % 5 == 0 and PATROL_LOW <= left <= PATROL_START:
        ticks.append((PATROL_START - left) // 5)
    if (left - PATROL_LOW) % 5 == 0 and PATROL_LOW <= left <= PATROL_HIGH:
        for r in range(rounds):
            base = _TO_LOW + 2 * _LEG * r
            ticks.append(base + (left - PATROL_LOW) // 5)
            ticks.append(base + _LEG + (PATROL_HIGH - left) // 5)
    return sorted(set(ticks))


def follows_patrol(lefts):
    """Whether monster Lefts seen one after another fit the patrol walked forward in time;
    returns the tick counts matched, or None."""
    matched, last = [], 0
    for left in lefts:
        later = [t for t in patrol_ticks(left) if t >= last]
        if not later:
            return None
        last = later[0]
        matched.append(last)
    return matched


def final_state(binary, commands):
    return [s for s in replay(binary, commands) if isinstance(s, dict)][-1]
