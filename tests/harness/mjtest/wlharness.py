"""A private headless Wayland desktop per test: sway on no screen, with or without XWayland,
the real game on it, key presses and pictures through small clients of the test's own
(wlclient.py says why not wtype and grim; grim keeps screenshots for people to look at) and
the windows as sway lists them. The session has the methods of the X11 harness's Session that the
end-to-end checks use (shot, watch, keys, focus, wait_window, windows), so those checks run
here unchanged; the pictures, the rules driver and the process handling are the X11
harness's own.

sway refuses to run as root, so a test run as root runs it as the unprivileged user nobody,
with a runtime folder of its own, and the game too (XWayland lets only its own user in). Every process
belongs to the session and is killed when the test ends, fails or is killed itself.
"""

import contextlib
import glob
import json
import os
import pwd
import shutil
import subprocess
import tempfile
import time

from mjtest import harness as h
from mjtest import wlclient
from mjtest.harness import check

USER = "nobody"


def as_user(argv):
    """argv run as the unprivileged user when the test runs as root; the parent-death signal
    survives the change of user (it would be cleared otherwise), so it still dies with the
    test."""
    if os.geteuid() != 0:
        return list(argv)
    pw = pwd.getpwnam(USER)
    return ["setpriv", f"--reuid={pw.pw_uid}", f"--regid={pw.pw_gid}", "--clear-groups",
            "--pdeathsig", "SIGKILL", *argv]


# The X11 tests name some keys as xdotool does.
_KEYSYMS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}


class WaylandSession(h.Session):
    """sway on a headless output, XWayland on or off, and every process started on it."""

    TOOLS = ("sway", "swaymsg", "grim", "setpriv")

    def __init__(self, xwayland, screen=(1024, 800), config=()):
        super().__init__(window_manager=False, screen=screen)
        self.xwayland = xwayland
        self.config = list(config)
        self.keyboard = self.pictures = None

    def __enter__(self):
        needed = self.TOOLS + (("xdotool", "xprop") if self.xwayland else ())
        missing = [t for t in needed if shutil.which(t) is None]
        check(not missing, f"missing {', '.join(missing)}: tools/install-deps.sh installs them")
        self.tmp = tempfile.mkdtemp(prefix="mj-wl-")
        try:
            self._start_sway()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for client in (getattr(self, "keyboard", None), getattr(self, "pictures", None)):
            if client is not None:
                client.close()
        return super().__exit__(*exc)

    def _start_sway(self):
        # The user must reach its folders through the session's.
        os.chmod(self.tmp, 0o755)
        self.env = h.desktop_env(self.tmp)
        pw = pwd.getpwnam(USER)
        home = os.path.join(self.tmp, "home")
        runtime = self.env["XDG_RUNTIME_DIR"]
        for folder in (runtime, home, self.env["XDG_CONFIG_HOME"], self.env["XDG_CACHE_HOME"]):
            os.makedirs(folder, exist_ok=True)
            if os.geteuid() == 0:
                os.chown(folder, pw.pw_uid, pw.pw_gid)
        self.env["HOME"] = home
        w, hgt = self.screen
        ready = os.path.join(runtime, "ready")
        config = os.path.join(self.tmp, "sway.conf")
        with open(config, "w") as f:
            f.write("\n".join([
                f"output HEADLESS-1 resolution {w}x{hgt} position 0 0",
                "xwayland " + ("enable" if self.xwayland else "disable"),
                *self.config,
                # Tells the session which sockets sway made, once it has read its config.
                "exec sh -c 'printf \"%s %s\\n\" \"$WAYLAND_DISPLAY\" \"$DISPLAY\" "
                f"> {ready}.part && mv {ready}.part {ready}'",
            ]) + "\n")
        os.chmod(config, 0o644)
        sway_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                    "XDG_RUNTIME_DIR": runtime,
                    "XDG_CONFIG_HOME": self.env["XDG_CONFIG_HOME"],
                    # no screen, no input devices, no GPU
                    "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                    "WLR_RENDERER": "pixman"}
        self.sway = self.spawn(as_user(["sway", "-c", config]), log="sway.log", env=sway_env)

        def started():
            check(self.sway.poll() is None, "sway ended: " + h.tail(self.sway))
            return os.path.exists(ready)
        h.wait_for(started, 20, what="sway to start")
        with open(ready) as f:
            names = f.read().split()
        self.env["WAYLAND_DISPLAY"] = names[0]
        socks = glob.glob(os.path.join(runtime, "sway-ipc.*.sock"))
        check(len(socks) == 1, f"sway's IPC socket: {socks}")
        self.env["SWAYSOCK"] = socks[0]
        self.keyboard = wlclient.Keyboard(runtime, self.env["WAYLAND_DISPLAY"])
        if self.xwayland:
            check(len(names) == 2, "sway has XWayland on but set no DISPLAY")
            self.display = self.env["DISPLAY"] = names[1]
        else:
            check(len(names) == 1, f"sway has XWayland off but set DISPLAY {names[1:]}")

    # ---------------------------------------------------------------------- windows

    def start_game(self, game, args=(), wrapper=(), name="game", env=None):
        """The game as the session's user, with the session's environment changed by env.
        Run as root, the user runs a copy in the session's folder: the build tree may lie
        where only root can look, in root's home (mode 700 on Debian) above all."""
        if os.geteuid() == 0:
            game = self.readable_copy(game)
        check(subprocess.run(as_user(["test", "-x", game])).returncode == 0,
              f"the user {USER} cannot run {game}")
        full = dict(self.env, **(env or {}))
        p = self.spawn(as_user([*wrapper, game, *args]), log=f"{name}.log", env=full)
        p.name = name
        return p

    def readable_copy(self, program):
        """A copy of the program, under its own name, that the session's user may run."""
        folder = os.path.join(self.tmp, "bin")
        os.makedirs(folder, mode=0o755, exist_ok=True)
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, os.path.basename(program))
        if not os.path.exists(copy):
            shutil.copy(program, copy)
            os.chmod(copy, 0o755)
        return copy

    def as_user_run(self, *argv, timeout=30, check_status=True):
        return self.run(*as_user(list(argv)), timeout=timeout, check_status=check_status)

    def views(self):
        """Every window sway shows, with its client area in screen coordinates."""
        tree = json.loads(self.run("swaymsg", "-r", "-t", "get_tree"))
        found = []

        def walk(node):
            if node.get("pid") is not None and node.get("shell"):
                r, w = node["rect"], node["window_rect"]
                found.append({"id": node["id"], "name": node.get("name"),
                              "shell": node["shell"], "pid": node["pid"],
                              "app_id": node.get("app_id"),
                              "focused": node.get("focused", False),
                              "visible": node.get("visible", False),
                              "floating": node.get("type") == "floating_con",
                              "client": (r["x"] + w["x"], r["y"] + w["y"],
                                         w["width"], w["height"]),
                              "frame": (r["x"], r["y"] - node["deco_rect"]["height"],
                                        r["width"], r["height"] + node["deco_rect"]["height"])})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(tree)
        return found

    def windows(self, name, visible=True):
        return [v for v in self.views() if v["name"] == name and (v["visible"] or not visible)]

    def wait_window(self, name, proc=None, timeout=20):
        """The one visible window named name, once sway has settled where it stands: a
        window is first mapped where it would tile, then floated and given its title bar."""
        seen = []

        def settled():
            if proc is not None and proc.poll() is not None:
                raise h.TestFailure(f"the game ended with status {proc.returncode} before "
                                    f"{name!r} showed: {h.tail(proc)}")
            found = self.windows(name)
            seen.append(found[0] if len(found) == 1 and found[0]["client"][2] > 0 else None)
            last = seen[-3:]
            return last[0] if len(last) == 3 and last[0] and all(
                v and (v["client"], v["frame"]) == (last[0]["client"], last[0]["frame"])
                for v in last) else None
        return h.wait_for(settled, timeout, interval=0.1,
                          what=f"one visible window named {name!r} to settle")

    def focus(self, window):
        self.run("swaymsg", f"[con_id={window['id']}]", "focus")
        h.wait_for(lambda: any(v["id"] == window["id"] and v["focused"] for v in self.views()),
                   5, what=f"sway to focus {window['name']!r}")

    def close(self, window):
        """The close request a desktop sends when the frame's close box is clicked."""
        self.run("swaymsg", f"[con_id={window['id']}]", "kill")

    def keys(self, *names, delay_ms=30):
        """Keys as xdotool names them ("Right", "shift", "shift+Tab"), pressed one after
        another; a modifier's key is held around the key it goes with."""
        for n, name in enumerate(names):
            *mods, key = [_KEYSYMS.get(part.lower(), part) for part in name.split("+")]
            for k in mods + [key]:
                self.keyboard.press(k)
            for k in [key] + mods[::-1]:
                self.keyboard.release(k)
            self.keyboard.sync()
            if n + 1 < len(names):
                time.sleep(delay_ms / 1000)

    def shot(self, window):
        if self.pictures is None:
            self.pictures = wlclient.ScreenCopy(self.env["XDG_RUNTIME_DIR"],
                                                self.env["WAYLAND_DISPLAY"])
        return self.pictures.grab(window["client"])

    def keep_screen(self, path):
        """The whole screen as grim, the desktop's own screenshot tool, takes it."""
        self.run("grim", path)

    @contextlib.contextmanager
    def grabber(self, window):
        # A connection of its own: the keys go out meanwhile from another thread.
        screen = wlclient.ScreenCopy(self.env["XDG_RUNTIME_DIR"], self.env["WAYLAND_DISPLAY"])
        cx, cy = window["client"][:2]

        def grab(r):
            picture = screen.grab((cx + r[0], cy + r[1], r[2], r[3]))
            return picture, picture.shown_at
        try:
            yield grab
        finally:
            screen.close()

    def size_hints(self, name):
        """The WM_NORMAL_HINTS an X11 window named name gives, as xprop tells them."""
        out = self.as_user_run("xdotool", "search", "--name", f"^{name}$", check_status=False)
        ids = out.split()
        check(len(ids) == 1, f"XWayland has {len(ids)} windows named {name!r}")
        return self.as_user_run("xprop", "-id", ids[0], "WM_NORMAL_HINTS")
