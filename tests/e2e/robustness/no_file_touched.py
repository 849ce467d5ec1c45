#!/usr/bin/env python3
"""A run of the game with keys and a loss touches no file.

The game runs under strace -f (every thread and child followed) from its start until Enter
on the lost box ends it. Afterwards the trace must show:
- no file opened for writing (write access, create, truncate, append), and no file or
  folder created, removed, renamed, linked, re-moded, re-owned or re-stamped, no socket
  file bound: the only exception is Qt making sure its runtime folder exists
  (QStandardPaths: mkdir of $XDG_RUNTIME_DIR, which finds it there and changes nothing);
- no other program run;
- nothing read but the system's libraries and locale data, the fonts and their
  configuration and caches, X11's and the cursor theme's data, Qt's plugins and
  configuration, /proc, /sys, /dev and the game's own binary.

Paths looked for but absent (Qt's and fontconfig's search paths, ~/.Xdefaults) are not
reads; those outside the list are printed for the record.
"""

import glob
import os
import re

from mjtest import xsession as xs
from mjtest.xsession import check

TRACED = ("open,openat,openat2,creat,truncate,rename,renameat,renameat2,unlink,unlinkat,"
          "mkdir,mkdirat,rmdir,link,linkat,symlink,symlinkat,chmod,fchmodat,chown,lchown,"
          "fchownat,mknod,mknodat,utime,utimes,utimensat,bind,execve,execveat,memfd_create")
OPENS = {"open", "openat", "openat2", "creat"}
CHANGES = {"truncate", "rename", "renameat", "renameat2", "unlink", "unlinkat", "mkdir",
           "mkdirat", "rmdir", "link", "linkat", "symlink", "symlinkat", "chmod", "fchmodat",
           "chown", "lchown", "fchownat", "mknod", "mknodat", "utime", "utimes", "utimensat"}
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE")

_CALL = re.compile(r"^(?P<name>\w+)\((?P<args>.*)\)\s+=\s+(?P<ret>.*)$")
_STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
_FD_PATH = re.compile(r"^(-?\d+|AT_FDCWD)(?:<(?P<path>[^>]*)>)?")


def read_prefixes(game, env):
    home = os.path.expanduser("~")
    return [
        "/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/", "/usr/local/lib/",
        "/etc/ld.so.cache", "/etc/ld.so.preload",
        # locale data of the C library and of X11
        "/usr/share/locale/", "/usr/share/X11/", "/usr/share/i18n/",
        # fonts, their configuration and caches
        "/usr/share/fonts/", "/usr/local/share/fonts/", "/etc/fonts/", "/usr/share/fontconfig/",
        "/var/cache/fontconfig/", os.path.join(env["XDG_CACHE_HOME"], "fontconfig"),
        os.path.join(home, ".cache/fontconfig"), os.path.join(home, ".fontconfig"),
        os.path.join(home, ".fonts"),
        # the mouse pointer's theme
        "/usr/share/icons/", os.path.join(home, ".icons/"),
        # Qt's own data, configuration and logging rules
        "/usr/share/qt6/", "/etc/xdg/", env["XDG_CONFIG_HOME"] + "/",
        "/proc/", "/sys/", "/dev/",
        os.path.realpath(game),
    ]


def allowed(path, prefixes):
    return any(path == base or path.startswith(base + "/")
               for base in (p.rstrip("/") for p in prefixes))


def unescape(s):
    return s.encode("latin-1", "backslashreplace").decode("unicode_escape")


def first_path(name, args, cwd):
    """The path a call works on, made absolute with the folder its fd argument names."""
    strings = [unescape(m.group(1)) for m in _STRING.finditer(args)]
    if not strings:
        return None
    path = strings[0]
    if os.path.isabs(path):
        return os.path.normpath(path)
    base = cwd
    if name.endswith("at") or name in ("openat2", "renameat2"):
        m = _FD_PATH.match(args)
        if m and m.group(1) != "AT_FDCWD":
            base = m.group("path") or f"<fd {m.group(1)}>"
    return os.path.normpath(os.path.join(base, path))


def open_flags(name, args):
    if name == "creat":
        return "O_CREAT|O_WRONLY|O_TRUNC"
    if name == "openat2":
        m = re.search(r"flags=([A-Z_|0-9x]+)", args)
        return m.group(1) if m else ""
    parts = [p.strip() for p in _STRING.sub('""', args).split(",")]
    index = 1 if name == "open" else 2
    return parts[index] if len(parts) > index else ""


def analyse(trace_files, game, env, cwd):
    prefixes = read_prefixes(game, env)
    runtime = os.path.normpath(env["XDG_RUNTIME_DIR"])
    writes, programs, reads, absent, notes = [], [], set(), set(), []
    execs = 0
    calls = 0
    for trace in trace_files:
        pid = trace.rsplit(".", 1)[-1]
        with open(trace, errors="replace") as f:
            for line in f:
                m = _CALL.match(line.strip())
                if not m:
                    continue
                calls += 1
                name, args, ret = m.group("name"), m.group("args"), m.group("ret")
                failed = ret.startswith("-1")
                path = first_path(name, args, cwd)
                where = f"[{pid}] {name}({args[:300]}) = {ret[:80]}"
                if name in ("execve", "execveat"):
                    execs += 1
                    if path != os.path.realpath(game) and path != os.path.normpath(game):
                        argv0 = re.search(r'\["([^"]*)"', args)
                        programs.append(argv0.group(1) if argv0 else where)
                elif name == "memfd_create":
                    notes.append(f"memory-only file: {where}")
                elif name == "bind":
                    sock = re.search(r'sun_path="([^"]*)"', args)
                    if sock and not sock.group(1).startswith("@"):
                        writes.append(where)
                elif name in CHANGES:
                    if name == "mkdir" and path == runtime and "EEXIST" in ret:
                        notes.append(f"Qt makes sure its runtime folder exists: {where}")
                    else:
                        writes.append(where)
                elif name in OPENS:
                    flags = open_flags(name, args)
                    if any(f in flags for f in WRITE_FLAGS):
                        if path == "/dev/null":
                            notes.append(f"opens /dev/null for writing: {where}")
                        else:
                            writes.append(where)
                    elif failed:
                        if "ENOENT" in ret or "ENOTDIR" in ret:
                            if not allowed(path, prefixes):
                                absent.add(path)
                        elif not allowed(path, prefixes):
                            reads.add(f"{path} ({ret})")
                    elif not allowed(path, prefixes):
                        reads.add(path)
                    else:
                        # The system's own links out of a listed folder (fontconfig's CMap
                        # folder into poppler's data, locale.alias into /etc) are its data.
                        target = re.match(r"\d+<(.*)>$", ret)
                        target = unescape(target.group(1)) if target else path
                        if not allowed(target, prefixes):
                            notes.append(f"reads {path}, a link to {target}")
    return calls, execs, writes, programs, sorted(reads), sorted(absent), notes


def test(args):
    pics = xs.Pictures(args.assets)
    check(os.path.exists("/usr/bin/strace") or any(
        os.access(os.path.join(d, "strace"), os.X_OK) for d in os.environ["PATH"].split(":")),
        "strace is missing: tools/install-deps.sh installs it")
    # The box shows centred on the screen: on a large one it stays clear of the monster.
    with xs.Session(screen=(1600, 1200)) as s:
        cwd = os.path.join(s.tmp, "cwd")
        os.makedirs(cwd)
        prefix = os.path.join(s.tmp, "trace")
        wrapper = ["strace", "-ff", "-qq", "-y", "-s", "4096", "-o", prefix, "-e",
                   f"trace={TRACED}", "--"]
        game = s.spawn([*wrapper, args.game], log="game.log", cwd=cwd)
        win = s.wait_window("Form1", game, timeout=30)
        s.focus(win)
        # Keys of every kind; the figure ends where it started, as the loss below wants.
        s.keys("Right", "Left", "space", "Up", "Down", "a", "7", "Escape", delay_ms=30)
        box = xs.lose_quickly(s, win, pics)
        s.focus(box)
        s.run("xdotool", "key", "Return")
        status = xs.wait_exit(game, 20, "Enter on the lost box")
        check(status == 0, f"the game ended with status {status}: {xs.tail(game)}")

        traces = sorted(glob.glob(prefix + ".*"))
        calls, execs, writes, programs, reads, absent, notes = analyse(
            traces, args.game, s.env, cwd)
        print(f"{len(traces)} threads and processes traced, {calls} calls")
        for n in notes:
            print("note:", n)
        if absent:
            print(f"looked for, absent, outside the list ({len(absent)}):")
            for p in absent:
                print("   ", p)
        check(execs >= 1 and calls > 50,
              f"the trace holds {calls} calls and {execs} program starts: strace saw nothing")
        problems = []
        if writes:
            problems.append("writes: " + "; ".join(writes))
        if programs:
            problems.append("runs other programs (or tries to): "
                            + ", ".join(sorted(set(programs))))
        if reads:
            problems.append("reads outside the list: " + "; ".join(reads))
        check(not problems, " | ".join(problems))
        print("no file written, nothing read outside the list")


if __name__ == "__main__":
    xs.main(test)
