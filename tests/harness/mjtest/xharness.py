"""What the end-to-end tests and the robustness checks share: a private X server per test,
the real game started on it and watched from outside only (xdotool, xwininfo, xprop,
ImageMagick's import, and the test's own X connection for quick pictures stamped with the
moment they show and for windows of its own), its pictures to find the figure and the
monster on screen, and the headless rules driver.

Every process a test starts belongs to its Session and is killed when the test ends, also
when it fails, is interrupted or is killed itself (its children die with it).
"""

import argparse
import contextlib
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
import threading
import time
import traceback

# --------------------------------------------------------------------------- processes

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_test():
    # CTest's timeout kills the test without a chance to clean up; what it started then
    # goes with it instead of holding a display or a CPU for ever.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def _terminated(signum, frame):
    raise SystemExit(f"killed by signal {signum}")


signal.signal(signal.SIGTERM, _terminated)
signal.signal(signal.SIGHUP, _terminated)


class TestFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wait_for(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate until it gives something truthy, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def argument_parser():
    p = argparse.ArgumentParser()
    p.add_argument("--game", required=True, help="the game's binary")
    p.add_argument("--replay", required=True, help="the headless rules driver")
    p.add_argument("--assets", required=True, help="folder with the game's pictures")
    p.add_argument("--shell-tests", help="the window shell's widget tests")
    p.add_argument("--case", help="which of the script's groups of cases to run")
    p.add_argument("--seed", type=int, default=1, help="seed of the random choices")
    return p


def main(test, parser=None):
    """Runs test(args) and turns its outcome into the exit status CTest reads; `parser`
    reads the arguments where a script takes others than these."""
    args = (parser or argument_parser()).parse_args()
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


def desktop_env(base_dir, display=None):
    """The environment of a plain X11 session, whatever the test runner has set.

    Qt wants XDG_RUNTIME_DIR to be a private folder and creates /tmp/runtime-$USER itself
    when it is unset; config and cache homes point at empty folders so that nobody's own
    settings or caches change what a test sees. A desktop session has a D-Bus session bus;
    without DBUS_SESSION_BUS_ADDRESS libdbus would try to autolaunch one through
    dbus-launch (a forked helper, and on machines with dbus-x11 a bus daemon that outlives
    the game), so the address names a socket that does not exist: no bus, nothing started.
    """
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                 "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "QT_QPA_PLATFORMTHEME",
                 "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"):
        env.pop(name, None)
    runtime = os.path.join(base_dir, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    os.chmod(runtime, 0o700)
    env["XDG_RUNTIME_DIR"] = runtime
    env["XDG_CONFIG_HOME"] = os.path.join(base_dir, "config")
    env["XDG_CACHE_HOME"] = os.path.join(base_dir, "cache")
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(base_dir, "no-session-bus")
    if display is not None:
        env["DISPLAY"] = display
    return env


class Session:
    """A private X server (it picks a free display itself), optionally openbox on it, and
    every process started on it."""

    TOOLS = ("Xvfb", "xdotool", "xwininfo", "xprop", "import")

    def __init__(self, window_manager=False, screen=(1024, 800), quick_iconify=False):
        self.window_manager = window_manager
        self.quick_iconify = quick_iconify
        self.screen = screen
        self.procs = []
        self.tmp = None
        self.display = None
        self.env = None
        self._xlib = None

    def __enter__(self):
        needed = self.TOOLS + (("openbox", "wmctrl") if self.window_manager else ())
        missing = [t for t in needed if shutil.which(t) is None]
        check(not missing, f"missing {', '.join(missing)}: tools/install-deps.sh installs them")
        self.tmp = tempfile.mkdtemp(prefix="mj-x-")
        try:
            self._start_x()
            if self.window_manager:
                self._start_openbox()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self._xlib is not None:
            self._xlib.close()
            self._xlib = None
        for p in reversed(self.procs):
            stop(p)
        self.procs.clear()
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def spawn(self, argv, log=None, env=None, **kw):
        out = subprocess.DEVNULL
        if log:
            path = os.path.join(self.tmp, log)
            out = open(path, "wb")
        p = subprocess.Popen(argv, env=env if env is not None else self.env,
                             stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                             preexec_fn=die_with_test, start_new_session=True, **kw)
        if log:
            out.close()
            p.log_path = path
        self.procs.append(p)
        return p

    def run_bytes(self, *argv, timeout=30, check_status=True):
        r = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=timeout, preexec_fn=die_with_test)
        if check_status and r.returncode != 0:
            shown = " ".join(argv[:4]) + (" ..." if len(argv) > 4 else "")
            raise TestFailure(f"{shown} failed with {r.returncode}: "
                              f"{r.stderr.decode(errors='replace').strip()}")
        return r.stdout

    def run(self, *argv, timeout=30, check_status=True):
        return self.run_bytes(*argv, timeout=timeout,
                              check_status=check_status).decode(errors="replace")

    def _start_x(self):
        rfd, wfd = os.pipe()
        w, h = self.screen
        # -noreset: the server must not reset when its last client leaves, or the next game
        # started on it may find no display for a moment.
        self.xvfb = self.spawn(["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{w}x{h}x24",
                                "-nolisten", "tcp", "-noreset"],
                               log="xvfb.log", env=dict(os.environ), pass_fds=(wfd,))
        os.close(wfd)
        number = b""
        deadline = time.monotonic() + 20
        try:
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([rfd], [], [], max(deadline - time.monotonic(), 0))
                check(ready, "Xvfb reported no display within 20 s")
                chunk = os.read(rfd, 64)
                check(chunk, "Xvfb ended before it reported a display: " + tail(self.xvfb))
                number += chunk
        finally:
            os.close(rfd)
        self.display = ":" + number.decode().strip()
        self.env = desktop_env(self.tmp, self.display)

    def _start_openbox(self):
        argv = ["openbox"]
        if self.quick_iconify:
            # openbox animates a window shrinking into the task bar before it unmaps it,
            # which takes longer than a shot lasts.
            with open("/etc/xdg/openbox/rc.xml") as f:
                rc = f.read()
            check("<animateIconify>yes</animateIconify>" in rc,
                  "openbox's rc.xml does not turn on animateIconify as expected")
            path = os.path.join(self.tmp, "openbox-rc.xml")
            with open(path, "w") as f:
                f.write(rc.replace("<animateIconify>yes</animateIconify>",
                                   "<animateIconify>no</animateIconify>"))
            argv += ["--config-file", path]
        self.openbox = self.spawn(argv, log="openbox.log")

        def managing():
            check(self.openbox.poll() is None, "openbox ended: " + tail(self.openbox))
            return "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                           check_status=False)
        wait_for(managing, 20, what="openbox to manage the screen")

    # ---------------------------------------------------------------------- windows

    def start_game(self, game, args=(), wrapper=(), name="game"):
        """The game, optionally run by a wrapper (valgrind, strace), its output kept in
        name.log."""
        p = self.spawn([*wrapper, game, *args], log=f"{name}.log")
        p.name = name
        return p

    def windows(self, name, visible=True):
        argv = ["xdotool", "search"] + (["--onlyvisible"] if visible else [])
        out = self.run(*argv, "--name", f"^{re.escape(name)}$", check_status=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name, proc=None, timeout=20):
        def one():
            if proc is not None and proc.poll() is not None:
                raise TestFailure(f"the game ended with status {proc.returncode} before "
                                  f"{name!r} showed: {tail(proc)}")
            found = self.windows(name)
            return found[0] if len(found) == 1 else None
        return wait_for(one, timeout, what=f"one visible window named {name!r}")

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

    def wm_state(self, window):
        return self.run("xprop", "-id", str(window), "_NET_WM_STATE", check_status=False)

    def focus(self, window):
        if self.window_manager:
            self.run("xdotool", "windowactivate", "--sync", str(window))
        else:
            self.run("xdotool", "windowfocus", "--sync", str(window))

    def keys(self, *names, delay_ms=30):
        if names:
            self.run("xdotool", "key", "--delay", str(delay_ms), *names, timeout=120)

    def shot(self, window):
        return Image.from_ppm(self.run_bytes("import", "-silent", "-window", str(window),
                                             "-depth", "8", "ppm:-"))

    def xlib(self):
        """A connection of the test's own to the server, for pictures taken in a few
        milliseconds and stamped with the moment they show, and for windows of its own."""
        if self._xlib is None:
            self._xlib = XConnection(self.display)
        return self._xlib

    def grab(self, window, rect=None):
        """A picture of the window (or of the rectangle x, y, w, h of it) as it shows now,
        and the moment it was taken; None for the picture while the window is not mapped."""
        return self.xlib().grab(window, rect)

    @contextlib.contextmanager
    def grabber(self, window):
        """grab(rect) for the rectangle x, y, w, h of the window, as Session.grab gives it."""
        yield lambda rect: self.grab(window, rect)

    def watch(self, window, action, look, timeout=30, what="the pictures looked for"):
        """For what shows for a moment only: pictures of the window taken back to back while
        action runs in a thread of its own. look(grab, sent) is called over and over until
        it returns true; it takes the pictures it needs with grab(rect) (a picture of the
        rectangle x, y, w, h of the window and the moment it was taken, None for the picture
        while the window is not mapped); sent tells whether action has ended. The first
        look comes before action starts, so it sees the scene before the key."""
        with self.grabber(window) as grab:
            watch_loop(grab, action, look, timeout, what)


def watch_loop(grab, action, look, timeout, what):
    """Session.watch's loop on any source of pictures."""
    failed, sent = [], threading.Event()

    def act():
        try:
            action()
        except BaseException as e:  # told by the watching thread
            failed.append(e)
        finally:
            sent.set()
    sender = threading.Thread(target=act, daemon=True)
    deadline = time.monotonic() + timeout
    try:
        while not look(grab, sent.is_set()):
            if failed:
                raise failed[0]
            if sender.ident is None:
                sender.start()
            check(time.monotonic() < deadline, f"timed out after {timeout} s waiting for {what}")
    finally:
        if sender.ident is not None:
            sender.join(150)
    check(not sender.is_alive(), "the action watched did not end within 150 s")
    if failed:
        raise failed[0]


def stop(p):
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


def wait_exit(proc, timeout, what=None):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise TestFailure(f"{what or getattr(proc, 'name', 'the process')}: "
                          f"the game still runs {timeout} s later")


def tail(proc, n=3000):
    """The end of what a process started with a log wrote."""
    try:
        with open(proc.log_path, "rb") as f:
            return f.read()[-n:].decode(errors="replace")
    except (OSError, AttributeError):
        return "(no log)"


# --------------------------------------------------------------------------- X connection

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.c_void_p)]


class _XErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


class _XSizeHints(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_long)] + [(n, ctypes.c_int) for n in (
        "x", "y", "width", "height", "min_width", "min_height", "max_width", "max_height",
        "width_inc", "height_inc", "min_aspect_x", "min_aspect_y", "max_aspect_x",
        "max_aspect_y", "base_width", "base_height", "win_gravity")]


_US_POSITION, _US_SIZE = 1, 2
_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_XErrorEvent))
_DESTROY_IMAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))
_ZPIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF


class XConnection:
    """libX11 through ctypes: import takes a tenth of a second or more for a picture, far
    too coarse to time a shot of 100 ms; XGetImage of a small rectangle takes about a
    millisecond. An X error (a picture of a window that is not mapped) is recorded, not
    fatal."""

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
        x.XSetWMNormalHints.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                        ctypes.POINTER(_XSizeHints)]
        for name in ("XMapRaised", "XDestroyWindow", "XUnmapWindow"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XIconifyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        self.x = x
        self.errors = []

        def on_error(display, event):
            self.errors.append((event.contents.error_code, event.contents.request_code))
            return 0
        self._on_error = _X_ERROR_HANDLER(on_error)  # kept: libX11 holds only the pointer
        x.XSetErrorHandler(self._on_error)
        self.dpy = x.XOpenDisplay(display.encode())
        check(self.dpy, f"cannot open display {display} through libX11")
        self.root = x.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            self.x.XCloseDisplay(self.dpy)
            self.dpy = None

    def press(self, steps):
        """Key presses through the XTest extension on this connection, in a millisecond
        rather than an xdotool's start: steps are ("down" | "up" | "tap", keysym name), sent
        at once and in order to the window with the focus."""
        if not hasattr(self, "_xtst"):
            self._xtst = ctypes.CDLL("libXtst.so.6")
            self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                                     ctypes.c_int, ctypes.c_ulong]
            self.x.XStringToKeysym.restype = ctypes.c_ulong
            self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
            self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
            self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        for how, name in steps:
            code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(name.encode()))
            check(code, f"no key code for {name}")
            if how in ("down", "tap"):
                self._xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
            if how in ("up", "tap"):
                self._xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x.XSync(self.dpy, 0)

    def grab(self, window, rect=None):
        if rect is None:
            rect = (0, 0) + self.size(window)
        x0, y0, w, h = rect
        self.errors.clear()
        img = self.x.XGetImage(self.dpy, window, x0, y0, w, h, _ALL_PLANES, _ZPIXMAP)
        taken = time.monotonic()
        if not img:
            return None, taken
        try:
            im = img.contents
            check(im.bits_per_pixel == 32 and im.byte_order == 0,
                  f"a picture of {im.bits_per_pixel} bits a pixel, byte order {im.byte_order}")
            raw = ctypes.string_at(im.data, im.bytes_per_line * h)
        finally:
            _DESTROY_IMAGE(img.contents.destroy_image)(img)
        stride = w * 4
        if im.bytes_per_line != stride:
            raw = b"".join(raw[y * im.bytes_per_line:y * im.bytes_per_line + stride]
                           for y in range(h))
        rgb = bytearray(w * h * 3)
        rgb[0::3] = raw[2::4]
        rgb[1::3] = raw[1::4]
        rgb[2::3] = raw[0::4]
        return Image(w, h, rgb), taken

    def size(self, window):
        x = self.x
        root, px, py = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, b, d = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        ok = x.XGetGeometry(ctypes.c_void_p(self.dpy), ctypes.c_ulong(window), ctypes.byref(root),
                            ctypes.byref(px), ctypes.byref(py), ctypes.byref(w), ctypes.byref(h),
                            ctypes.byref(b), ctypes.byref(d))
        check(ok, f"no geometry for window {window}")
        return w.value, h.value

    def cover(self, x0, y0, w, h, name="cover", colour=0x3050A0, mapped=True):
        """A plain window of the test's own, mapped on top of the others; the window
        manager frames it where the user asked (its frame's top-left at x0, y0)."""
        win = self.x.XCreateSimpleWindow(self.dpy, self.root, x0, y0, w, h, 0, 0, colour)
        self.x.XStoreName(self.dpy, win, name.encode())
        hints = _XSizeHints(flags=_US_POSITION | _US_SIZE, x=x0, y=y0, width=w, height=h)
        self.x.XSetWMNormalHints(self.dpy, win, ctypes.byref(hints))
        if mapped:
            self.map(win)
        else:
            self.x.XSync(self.dpy, 0)
        return win

    def map(self, window):
        self.x.XMapRaised(self.dpy, window)
        self.x.XSync(self.dpy, 0)

    def iconify(self, window):
        """Asks the window manager to minimise a window, as its frame's button does."""
        check(self.x.XIconifyWindow(self.dpy, window, 0), "XIconifyWindow failed")
        self.x.XSync(self.dpy, 0)

    def destroy(self, window):
        self.x.XDestroyWindow(self.dpy, window)
        self.x.XSync(self.dpy, 0)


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
        w, h = int(fields[1]), int(fields[2])
        check(fields[0] == b"P6" and fields[3] == b"255", f"not an 8-bit PPM: {fields}")
        pos += 1
        return Image(w, h, blob[pos:pos + w * h * 3])

    @staticmethod
    def from_bmp(path):
        with open(path, "rb") as f:
            blob = f.read()
        check(blob[:2] == b"BM", f"{path} is not a BMP")
        offset = struct.unpack_from("<I", blob, 10)[0]
        w, h = struct.unpack_from("<ii", blob, 18)
        step = struct.unpack_from("<H", blob, 28)[0] // 8
        check(step in (3, 4), f"{path}: {step * 8} bits per pixel")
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

    def crop(self, x, y, w, h):
        return b"".join(self.row(yy)[x * 3:(x + w) * 3] for yy in range(y, y + h))

    def write_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.w, self.h) + self.data)


def _inside(x, y, rects):
    return any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in rects)


class Sprite:
    """A picture drawn with its key colour (the bottom-left pixel) left out, found on a
    screen picture even where the screen's edge cuts it."""

    def __init__(self, image):
        self.image = image
        self.w, self.h = image.w, image.h
        key = image.px(0, image.h - 1)
        self.opaque = [(x, y, image.px(x, y)) for y in range(image.h) for x in range(image.w)
                       if image.px(x, y) != key]

    def _anchor(self, ignore, first_column):
        """The run of drawn pixels (from first_column on, none in ignore) with the most
        colours, to search for quickly."""
        best = None
        drawn = {(x, y) for x, y, _ in self.opaque}
        for y in range(self.h):
            x = first_column
            while x < self.w:
                start = x
                while (x < self.w and (x, y) in drawn and not _inside(x, y, ignore)
                       and x - start < 16):
                    x += 1
                if x - start >= 6:
                    run = b"".join(self.image.px(i, y) for i in range(start, x))
                    colours = len({run[i:i + 3] for i in range(0, len(run), 3)})
                    if best is None or colours > best[0]:
                        best = (colours, start, y, run)
                x = max(x, start + 1)
        check(best is not None, "the picture has no run of drawn pixels to look for")
        return best[1:]

    def mark(self):
        """A row of the sprite, a column and the run of its pixels from there: where the
        run shows on that row of a picture tells where the sprite stands, without a search
        of the whole picture."""
        return self._anchor((), 0)

    def find(self, shot, ignore=(), first_column=0):
        """Every position where all drawn pixels that fall on the shot (but those in the
        ignore rectangles) show unchanged; the columns left of first_column may lie beyond
        the shot's left edge."""
        ax, ay, run = self._anchor(ignore, first_column)
        hits = []
        for sy in range(ay, shot.h - (self.h - ay) + 1):
            row = shot.row(sy)
            at = row.find(run)
            while at >= 0:
                if at % 3 == 0:
                    x, y = at // 3 - ax, sy - ay
                    if self.matches(shot, x, y, ignore):
                        hits.append((x, y))
                at = row.find(run, at + 1)
        return hits

    def matches(self, shot, x, y, ignore=()):
        data, w = shot.data, shot.w
        seen = 0
        for dx, dy, rgb in self.opaque:
            sx, sy = x + dx, y + dy
            if not (0 <= sx < shot.w and 0 <= sy < shot.h) or _inside(dx, dy, ignore):
                continue
            i = (sy * w + sx) * 3
            if data[i:i + 3] != rgb:
                return False
            seen += 1
        return seen > 0


class Pictures:
    """The game's pictures, as the scene places them."""

    BACKGROUND_AT = (40, 48)

    def __init__(self, assets):
        self.background = Image.from_bmp(os.path.join(assets, "background.bmp"))
        self.figure = Sprite(Image.from_bmp(os.path.join(assets, "figure.bmp")))
        self.flame = Image.from_bmp(os.path.join(assets, "flame.bmp"))
        self.monster = Sprite(Image.from_bmp(os.path.join(assets, "monster.bmp")))


def keep_picture(shot, what):
    """Stores a picture a failure is about where MJ_E2E_PICTURES names a folder."""
    folder = os.environ.get("MJ_E2E_PICTURES")
    if not folder:
        return " (set MJ_E2E_PICTURES to a folder to keep the picture)"
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"{what}-{os.getpid()}-{time.monotonic_ns()}.ppm")
    shot.write_ppm(path)
    return f" (picture kept in {path})"


def monster_at(session, window, pictures, tries=4):
    """A fresh picture of the window and where the monster shows in it. A picture can catch
    a repaint half done (the monster's old and new place are flushed apart), so a miss is
    looked at again before it counts."""
    hits, shot = [], None
    for _ in range(tries):
        shot = session.shot(window)
        hits = pictures.monster.find(shot)
        if len(hits) == 1:
            return shot, hits[0]
    raise TestFailure(f"the monster shows {len(hits)} times in {tries} pictures in a row: "
                      f"{hits}{keep_picture(shot, 'monster')}")


def grab_monster(session, window, pictures, tries=8, rect=None, ignore=()):
    """A picture of the window through the test's own X connection, the moment it was
    taken and where the monster shows in it; a picture taken before the window is mapped
    or repainted (no monster, or a repaint half done) is taken again."""
    hits, shot = [], None
    for _ in range(tries):
        shot, taken = session.grab(window, rect)
        if shot is None:
            time.sleep(0.02)
            continue
        hits = pictures.monster.find(shot, ignore)
        if len(hits) == 1:
            return taken, hits[0], shot
    raise TestFailure(f"the monster shows {len(hits)} times in {tries} pictures in a row: "
                      f"{hits}" + (keep_picture(shot, "monster") if shot else ""))


# --------------------------------------------------------------------------- rules

_STATE = re.compile(r"figure=(-?\d+),(-?\d+) beam=(-?\d+),(-?\d+),(-?\d+) "
                    r"monster=(-?\d+),(-?\d+) lives=(\d+) ammo=(\d+) score=(\d+) "
                    r"timer1=(\w+) timer2=(\w+) dir=(\d)")


def replay(binary, commands):
    """The scene after each command, as the headless rules driver works it out (a line that
    is no state stays as it is)."""
    with tempfile.TemporaryDirectory(prefix="mj-replay-") as tmp:
        r = subprocess.run([binary], input="".join(c + "\n" for c in commands).encode(),
                           capture_output=True, timeout=120, env=desktop_env(tmp),
                           preexec_fn=die_with_test)
    check(r.returncode == 0, f"replay failed with {r.returncode}: {r.stderr.decode()[-500:]}")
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


def final_state(binary, commands):
    """The scene after the last command."""
    states = replay(binary, commands)
    check(states, "replay printed nothing")
    check(isinstance(states[-1], dict), f"replay's last line is no state: {states[-1]!r}")
    return states[-1]
