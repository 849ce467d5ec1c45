"""The Windows end-to-end tests' fixture: the Windows build under Wine, in a private prefix,
in Wine's virtual desktop on a private X server. Inside the desktop Wine draws the frames
itself, as Windows does, so the window's outer rectangle is what Windows would report.

The X server and every process come from the Linux tests' shared harness; what the window
system knows about the game (rectangles, styles, gauges, dialog boxes) comes from
probe.exe, a small Windows program asking the same questions from outside the game.
"""

import contextlib
import ctypes
import os
import random
import subprocess
import tempfile

from mjsupport.wine import DESKTOP, wine_env
from mjtest import harness as h

DESKTOP_NAME = "Default - Wine desktop"


class WineSession(h.Session):
    TOOLS = h.Session.TOOLS + ("wine", "wineserver")

    def __init__(self, prefix, probe):
        super().__init__(screen=DESKTOP)
        self.prefix, self.probe_exe = prefix, probe
        self.desktop = None

    def __enter__(self):
        super().__enter__()
        self.env = wine_env(self.env, self.prefix)
        # One Wine server for the whole test, ended by the test alone: one that ends by
        # itself after the last program (at once, as Debian's wineserver starts it with -p0)
        # would drop a program started meanwhile.
        # Its first program starts Wine's own services, which live as long as the server
        # and keep the output they were started with: started on nothing here.
        try:
            for argv in (["wineserver", "-p"], ["wine", "cmd.exe", "/c", "exit"]):
                subprocess.run(argv, env=self.env, timeout=120, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=h.die_with_test)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_x(self):
        """Xvfb on a display number of its own, far above the ones that X servers picking the
        lowest free number take: those come and go while a Wine test runs for minutes, and a
        display number freed and taken again must never be this test's."""
        w, hgt = self.screen
        for _ in range(50):
            number = random.randrange(400, 900)
            if os.path.exists(f"/tmp/.X{number}-lock") or \
                    os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            self.xvfb = self.spawn(["Xvfb", f":{number}", "-screen", "0", f"{w}x{hgt}x24",
                                    "-nolisten", "tcp", "-noreset"],
                                   log="xvfb.log", env=dict(os.environ))
            socket = f"/tmp/.X11-unix/X{number}"
            if h.wait_for(lambda: os.path.exists(socket) or self.xvfb.poll() is not None, 20,
                          what="Xvfb to listen") and self.xvfb.poll() is None:
                self.display = f":{number}"
                self.env = h.desktop_env(self.tmp, self.display)
                return
        raise h.TestFailure("no free display for Xvfb: " + h.tail(self.xvfb))

    def __exit__(self, *exc):
        # Wine's server and the desktop process outlive the programs: end them with the test.
        # The next test's programs must not find this server on its way out: wait for its end.
        for argv in (["wineserver", "-k"], ["wineserver", "-w"]):
            try:
                subprocess.run(argv, env=self.env, timeout=30, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            except (OSError, subprocess.TimeoutExpired):
                pass
        return super().__exit__(*exc)

    def start_game(self, exe, args=(), name="game"):
        return super().start_game(exe, args=args, wrapper=("wine",), name=name)

    def wine(self, *argv, timeout=60):
        """Runs a Windows program to its end and returns its output. Not through a pipe:
        the Wine server and the desktop process a first program starts would hold the pipe
        open long after the program has ended."""
        # What Wine itself says (its debug channels are off) goes to a file of its own: a
        # program that Wine ends, or a lost server, shows only there.
        with tempfile.TemporaryFile(dir=self.tmp) as out, \
                tempfile.TemporaryFile(dir=self.tmp) as err:
            p = subprocess.Popen(["wine", *argv], env=self.env, stdin=subprocess.DEVNULL,
                                 stdout=out, stderr=err, preexec_fn=h.die_with_test)
            try:
                status = p.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
                raise h.TestFailure(f"wine {' '.join(argv)} still runs after {timeout} s")
            out.seek(0)
            text = out.read().decode(errors="replace")
            err.seek(0)
            said = err.read().decode(errors="replace")
        if status != 0:
            raise h.TestFailure(f"wine {' '.join(argv)} failed with {status}: {text[-500:]}"
                                + (f"; its standard error: {said[-500:]}" if said else ""))
        return text

    def probe(self, *args):
        """What probe.exe says: each key with the list of its values."""
        out = self.wine(self.probe_exe, *args)
        facts = {}
        for line in out.splitlines():
            key, sep, value = line.strip().partition("=")
            if sep:
                facts.setdefault(key, []).append(value)
        return facts

    def main_window(self, proc=None, timeout=60):
        """The probe's facts on Form1 once it shows."""
        def shown():
            if proc is not None and proc.poll() is not None:
                raise h.TestFailure(f"the game ended with status {proc.returncode} before "
                                    f"Form1 showed: {h.tail(proc)}")
            try:
                facts = self.probe("main")
            except h.TestFailure:
                return None  # Wine still starting its desktop: asked again
            if facts.get("found") == ["0"] and facts.get("box"):
                raise h.TestFailure(f"Form1 did not show, and a box says why: {box_words(facts)}"
                                    + (f"; the game wrote: {h.tail(proc)}" if proc else ""))
            return facts if facts.get("found") == ["1"] and facts.get("visible") == ["1"] else None
        return h.wait_for(shown, timeout, interval=0.3, what="the window Form1 to show")

    def client(self, facts=None):
        facts = facts or self.probe("main")
        return ints(facts["client"][0])

    def desktop_window(self):
        if self.desktop is None:
            found = h.wait_for(lambda: self.windows(DESKTOP_NAME), 30,
                               what="Wine's virtual desktop")
            self.desktop = found[0]
        return self.desktop

    def grab_source(self, win):
        """Where pictures of the client area `win` (desktop coordinates) come from: Wine
        gives each top-level window an X window inside the desktop's, which is grabbed
        faster than the whole desktop; else the desktop. With the client area's place in it."""
        found = self.windows("Form1")
        if len(found) == 1:
            x, y, _, _ = self.geometry(found[0])
            return found[0], (win[0] - x, win[1] - y, win[2], win[3])
        return "root", win

    # The methods the Linux tests' play() needs, on the client area `win` (x, y, w, h).

    def shot(self, win):
        source, rect = self.grab_source(win)
        return crop(super().shot(source), rect)

    @contextlib.contextmanager
    def grabber(self, win):
        source, (x, y, _, _) = self.grab_source(win)
        if source == "root":
            source = self.xlib().root
        yield lambda r: self.grab(source, (x + r[0], y + r[1], r[2], r[3]))

    def focus(self, win=None):
        self.run("xdotool", "windowfocus", "--sync", str(self.desktop_window()))

    def keys(self, *names, delay_ms=30):
        self.focus()
        super().keys(*names, delay_ms=delay_ms)

    def key_repeat(self, delay_ms, interval_ms):
        """How the X server repeats a held key for Wine: the first repeat after delay_ms, then
        one each interval_ms."""
        x = self.xlib()
        set_rate = x.x.XkbSetAutoRepeatRate
        set_rate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
        use_core_keyboard = 0x0100
        h.check(set_rate(x.dpy, use_core_keyboard, delay_ms, interval_ms),
                "the X server does not take a key repeat rate")
        x.x.XSync(x.dpy, 0)

    def click(self, x, y):
        """A left click at desktop coordinates."""
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")


def box_words(facts):
    """The titles of the boxes the probe listed and the texts they show."""
    texts = [c.split("|")[1] for c in facts.get("control", [])
             if c.split("|")[0].lower() == "static" and c.split("|")[1]]
    return f"titled {facts.get('box')}, saying {texts}"


def ints(text):
    return tuple(int(v) for v in text.split(","))


def crop(image, rect):
    x, y, w, hgt = rect
    return h.Image(w, hgt, image.crop(x, y, w, hgt))


def gauges(facts):
    """The main window's gauges as (x, y, w, h, min, max, pos, visible), in creation order."""
    return [ints(g) for g in facts.get("gauge", [])]


SS_TYPEMASK, SS_ICON = 0x1F, 0x03
BS_TYPEMASK, BS_DEFPUSHBUTTON = 0x0F, 0x01


def title_of(program):
    """The application's title by the rule: file name, cut at the first dot, all but the
    first character in lower case."""
    name = os.path.basename(program).split(".", 1)[0]
    return name[:1] + name[1:].lower()


def boxes(s):
    """The dialog boxes showing: title, rectangle, style, whether it is the foreground window,
    and controls."""
    lines = s.wine(s.probe_exe, "boxes").splitlines()
    out, box, screen = [], None, None
    for line in lines:
        key, _, value = line.strip().partition("=")
        if key == "screen":
            screen = ints(value)
        elif key == "box":
            box = {"title": value, "controls": []}
        elif key == "box_rect":
            box["rect"] = ints(value)
        elif key == "box_style":
            box["style"] = int(value, 16)
        elif key == "box_foreground":
            box["foreground"] = value == "1"
        elif key == "control":
            cls, text, rect, style, focused = value.split("|")
            box["controls"].append({"class": cls.lower(), "text": text, "rect": ints(rect),
                                    "style": int(style, 16), "focused": focused == "1"})
        elif key == "end_box":
            out.append(box)
    return out, screen


def centre(rect):
    x, y, width, height = rect
    return (2 * x + width) / 2, (2 * y + height) / 2


def check_box(box, screen, title, text, icon):
    """A message box as the system lays one out: the text, one OK button (default, with the
    focus) centred below it, an icon or none; the box centred on the screen."""
    h.check(box["title"] == title, f"the box is titled {box['title']!r}, want {title!r}")
    statics = [c for c in box["controls"] if c["class"] == "static"]
    buttons = [c for c in box["controls"] if c["class"] == "button"]
    texts = [c for c in statics if c["style"] & SS_TYPEMASK != SS_ICON]
    icons = [c for c in statics if c["style"] & SS_TYPEMASK == SS_ICON]
    h.check([c["text"] for c in texts] == [text],
          f"the box says {[c['text'] for c in texts]}, want {text!r}")
    h.check(len(icons) == (1 if icon else 0),
          f"the box shows {len(icons)} icons, want {1 if icon else 0}")
    h.check([b["text"] for b in buttons] == ["OK"], f"the box's buttons: {buttons}")
    ok = buttons[0]
    h.check(ok["style"] & BS_TYPEMASK == BS_DEFPUSHBUTTON, "OK is not the default button")
    h.check(ok["focused"], "OK does not have the focus")
    label = texts[0]["rect"]
    h.check(ok["rect"][1] >= label[1] + label[3], "the button is not below the text")
    bx, by = centre(box["rect"])
    h.check(abs(bx - screen[0] / 2) <= 1 and abs(by - screen[1] / 2) <= 1,
          f"the box at {box['rect']} is not centred on the {screen} screen")
    return ok, label


def replay_program(session, linux_replay, replay_exe):
    """The rules driver: the Linux build's when there is one (it gives the same bytes as the
    Windows one, and starts at once), else the Windows build's under Wine."""
    if linux_replay and os.access(linux_replay, os.X_OK):
        return linux_replay
    script = os.path.join(session.tmp, "replay.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\n")
        for k in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"):
            f.write(f"export {k}='{session.env[k]}'\n")
        f.write(f"exec wine '{replay_exe}' \"$@\"\n")
    os.chmod(script, 0o755)
    return script


def argument_parser():
    import argparse
    p = argparse.ArgumentParser()
    p.add_argument("--game", help="the Windows game")
    p.add_argument("--probe", required=True, help="probe.exe")
    p.add_argument("--prefix", required=True, help="the Wine prefix mjsupport.wine_prefix made")
    p.add_argument("--assets", help="folder with the game's pictures")
    p.add_argument("--replay", help="the Linux build's rules driver, where it is built")
    p.add_argument("--replay-exe", help="the Windows build's rules driver")
    p.add_argument("--case", help="which of the script's groups of cases to run")
    return p


def main(test, parser=None):
    h.main(test, parser or argument_parser())


