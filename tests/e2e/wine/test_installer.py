#!/usr/bin/env python3
"""The Windows installer under Wine: a 64-bit program; installed silently (/S) it puts the
game, its read-me and the uninstaller under Program Files, a Start-menu entry and an entry
among the installed programs with the version, the publisher and the game's icon; the
installed game starts and ends with status 0 on Alt+F4; the uninstaller, run silently,
takes every file, the Start-menu entry and the programs' entry away again.
"""

import os
import struct

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

FOLDER = ("Program Files", "Monsterjagd")
INSTALLED = {"monsterjagd.exe", "README.txt", "LICENSE.txt", "Uninstall.exe"}
ENTRY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Monsterjagd"
# Where an installer leaves files a player would see: what must be the same after the
# uninstaller as before the installer.
WATCHED = ("Program Files", "ProgramData", "users")
TRANSIENT = ("temp", "Temp", "AppData/Local")


def machine(path):
    with open(path, "rb") as f:
        blob = f.read(4096)
    pe = struct.unpack_from("<I", blob, 0x3C)[0]
    check(blob[pe:pe + 4] == b"PE\0\0", f"{path} is no Windows program")
    return struct.unpack_from("<H", blob, pe + 4)[0]


def files(drive_c):
    out = set()
    for top in WATCHED:
        for root, _, names in os.walk(os.path.join(drive_c, top)):
            rel = os.path.relpath(root, drive_c)
            if any(t in rel for t in TRANSIENT):
                continue
            out.update(os.path.join(rel, n) for n in names)
    return out


def registry(s, key):
    """The values of a registry key, or None when it is not there."""
    try:
        out = s.wine("reg", "query", key)
    except h.TestFailure:
        return None
    values = {}
    for line in out.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    return values


def test(args):
    check(os.path.exists(args.setup), f"no installer at {args.setup}: `make windows-package` "
          "makes it")
    check(machine(args.setup) == 0x8664, "the installer is not a 64-bit program")
    drive_c = os.path.join(args.prefix, "drive_c")
    folder = os.path.join(drive_c, *FOLDER)
    with w.WineSession(args.prefix, args.probe) as s:
        if os.path.exists(os.path.join(folder, "Uninstall.exe")):
            s.wine(os.path.join(folder, "Uninstall.exe"), "/S")  # a run that failed midway
            h.wait_for(lambda: not os.path.exists(folder), 60, what="the old install to go")
        before = files(drive_c)

        s.wine(args.setup, "/S", timeout=120)
        got = set(os.listdir(folder)) if os.path.isdir(folder) else set()
        check(got == INSTALLED, f"installed {sorted(got)}, want {sorted(INSTALLED)}")
        links = [f for f in files(drive_c) - before if f.endswith(".lnk")]
        game_links = [f for f in links if "Start Menu" in f and f.endswith("/Monsterjagd.lnk")]
        check(len(game_links) == 1, f"no Start-menu entry for the game among {links}")
        entry = registry(s, ENTRY)
        check(entry is not None, f"no entry among the installed programs ({ENTRY})")
        want = {"DisplayName": "Monsterjagd", "DisplayVersion": args.version,
                "Publisher": args.publisher}
        for name, value in want.items():
            check(entry.get(name) == value, f"{name} is {entry.get(name)!r}, want {value!r}")
        icon = entry.get("DisplayIcon", "")
        check(icon.lower().endswith(r"\monsterjagd\monsterjagd.exe"),
              f"the entry's icon is {icon!r}, not the installed game's")
        check("Uninstall.exe" in entry.get("UninstallString", ""), f"entry: {entry}")
        print(f"installed: {sorted(got)}, {game_links[0]}, entry {want}")

        game = s.start_game(os.path.join(folder, "monsterjagd.exe"))
        facts = s.main_window(game)
        check(w.ints(facts["window"][0]) == (185, 113, 731, 641), "the installed game's window")
        s.keys("alt+F4")
        status = h.wait_exit(game, 20, "Alt+F4")
        check(status == 0, f"the installed game ended with status {status}, want 0")
        print("the installed game started and ended with status 0 on Alt+F4")

        # The uninstaller runs on from a copy of itself and returns at once.
        s.wine(os.path.join(folder, "Uninstall.exe"), "/S")
        h.wait_for(lambda: not os.path.exists(folder), 60, what="the uninstaller to finish")
        h.wait_for(lambda: registry(s, ENTRY) is None, 30, what="the entry to go")
        left = files(drive_c) - before
        check(not left, f"the uninstaller left {sorted(left)}")
        print("uninstalled: no file and no entry left")


if __name__ == "__main__":
    p = w.argument_parser()
    p.add_argument("--setup", required=True, help="the installer")
    p.add_argument("--version", required=True)
    p.add_argument("--publisher", required=True)
    w.main(test, p)
