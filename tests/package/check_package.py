#!/usr/bin/env python3
"""The Debian package as a player's system gets it. Each case unpacks the .deb into a
scratch folder of its own (dpkg-deb -x) and looks at what a desktop, a software centre,
Debian's lint and the dynamic loader make of it; nothing is installed.

  desktop_entry      the desktop entry is valid, is named by the AppStream id and names a
                     program and icons (by the same id) the package has
  appstream          the software centres' metadata is valid and agrees with the package
  lintian            lintian finds no error, no warning and no missing hardening
  depends            every shared library the game loads comes from what Depends names
  starts_and_closes  the unpacked game shows Form1 under Xvfb, a desktop finds the desktop
                     entry by its window's class, and it ends with status 0
  same_as_install    `cmake --install` of the build the package came from puts the same
                     files in the same places, but for Debian's copyright and changelog
"""

import argparse
import glob
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from mjtest import harness as h
from mjtest.harness import check

GAME = "usr/games/monsterjagd"
# Software centres key the game by it, and a desktop finds the running window's entry and
# icon by it: the desktop entry, the icon and the window all carry it.
APP_ID = "io.github.monsterjagd.monsterjagd"
DESKTOP = f"usr/share/applications/{APP_ID}.desktop"
# What only the Debian package has: Debian's documentation files, nothing for /usr/local.
DEBIAN_ONLY = ("usr/share/doc/monsterjagd/copyright", "usr/share/doc/monsterjagd/changelog.gz")
# The icon theme's usual sizes: a desktop picks the nearest and scales the others.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def run(*argv, timeout=120):
    r = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                       timeout=timeout, preexec_fn=h.die_with_test)
    return r.returncode, r.stdout + r.stderr


def output_of(*argv, timeout=120):
    status, out = run(*argv, timeout=timeout)
    check(status == 0, f"{' '.join(argv)} failed with {status}: {out.strip()}")
    return out


def need_tools(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    check(not missing, f"missing {', '.join(missing)}: tools/install-deps.sh test installs them")


class Package:
    """The .deb, unpacked into a scratch folder that goes when the case ends."""

    def __init__(self, deb):
        need_tools("dpkg-deb")
        check(os.path.isfile(deb), f"no package at {deb}: `make linux-package` makes it")
        self.deb = deb
        self.root = tempfile.mkdtemp(prefix="mj-deb-")
        output_of("dpkg-deb", "-x", deb, self.root)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def path(self, relative):
        return os.path.join(self.root, relative)

    def field(self, name):
        return output_of("dpkg-deb", "-f", self.deb, name).strip()


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line:
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


# --------------------------------------------------------------------------- cases

def case_desktop_entry(pkg, args):
    need_tools("desktop-file-validate")
    entry = pkg.path(DESKTOP)
    check(os.path.isfile(entry), f"the package has no {DESKTOP}")
    status, out = run("desktop-file-validate", entry)
    print(out, end="")
    # It prints nothing for an entry with nothing to say about; hints and warnings count.
    check(status == 0 and not out.strip(), f"desktop-file-validate: {out.strip()}")

    keys = desktop_entry(entry)
    check("Game" in keys.get("Categories", "").split(";"),
          f"the menu would not list it with the games: Categories={keys.get('Categories')}")
    program = keys.get("Exec", "").split()[0] if keys.get("Exec") else ""
    # Desktops find the program on PATH, where Debian's /usr/games is.
    check(program and "/" not in program, f"Exec={keys.get('Exec')} is not a bare program name")
    found = pkg.path("usr/games/" + program)
    check(os.path.isfile(found) and os.access(found, os.X_OK),
          f"Exec={program}, but the package has no /usr/games/{program}")

    icon = keys.get("Icon", "")
    check(icon and "/" not in icon and not icon.endswith((".png", ".svg", ".xpm")),
          f"Icon={icon} is not a theme icon name")
    check(icon == APP_ID, f"Icon={icon}, want the AppStream id {APP_ID}")
    shipped = {}
    for png in glob.glob(pkg.path(f"usr/share/icons/hicolor/*/apps/{icon}.png")):
        folder = os.path.basename(os.path.dirname(os.path.dirname(png)))
        shipped[folder] = png_size(png)
    want = {f"{n}x{n}": (n, n) for n in ICON_SIZES}
    check(shipped == want, f"icons in hicolor: {sorted(shipped.items())}, want {sorted(want.items())}")
    print(f"desktop entry valid; Exec /usr/games/{program}; icon {icon} in "
          f"{', '.join(sorted(shipped, key=lambda s: int(s.split('x')[0])))}")


def case_appstream(pkg, args):
    need_tools("appstreamcli")
    found = glob.glob(pkg.path("usr/share/metainfo/*"))
    check(len(found) == 1 and found[0].endswith(".metainfo.xml"),
          f"want one metainfo file, the package has {[os.path.basename(p) for p in found]}")
    metainfo = found[0]
    # --no-net: the screenshot and home page are on the project's site, not fetched here.
    # --pedantic: software centres are picky, and so is this; any issue at all fails.
    status, out = run("appstreamcli", "validate", "--no-net", "--pedantic", "--explain",
                      metainfo)
    print(out, end="")
    issues = [line for line in out.splitlines() if re.match(r"^[EWIP]: ", line)]
    check(status == 0 and not issues, f"appstreamcli validate: {issues or out.strip()}")

    root = ET.parse(metainfo).getroot()
    text = lambda tag: (root.findtext(tag) or "").strip()
    cid = text("id")
    check(cid == APP_ID, f"the metainfo's id is {cid}, want {APP_ID}")
    check(os.path.basename(metainfo) == cid + ".metainfo.xml",
          f"{os.path.basename(metainfo)} is not named after its id {cid}")
    launchable = root.find("launchable[@type='desktop-id']")
    check(launchable is not None and
          os.path.isfile(pkg.path("usr/share/applications/" + launchable.text.strip())),
          "the launchable names no desktop entry of the package")
    check(launchable.text.strip() == cid + ".desktop",
          f"the launchable {launchable.text.strip()} is not named by the id {cid}")
    binary = root.findtext("provides/binary") or ""
    check(os.path.isfile(pkg.path("usr/games/" + binary.strip())),
          f"provides binary {binary!r}, which the package has not in /usr/games")
    releases = [r.get("version") for r in root.findall("releases/release")]
    version = pkg.field("Version")
    check(releases[:1] == [args.version] and version == args.version,
          f"newest release {releases[:1]}, package Version {version}, project {args.version}")
    shots = [i.text.strip() for i in root.findall("screenshots/screenshot/image")]
    check(shots and all(s.startswith("https://") for s in shots),
          f"screenshots must be https URLs: {shots}")
    print(f"metainfo {cid} valid; launches {launchable.text.strip()}; release {releases[0]}")


def case_lintian(pkg, args):
    need_tools("lintian")
    status, out = run("lintian", "--fail-on", "error,warning", "--display-info", "--pedantic",
                      pkg.deb, timeout=280)
    print(out, end="")
    tags = [line for line in out.splitlines() if re.match(r"^[EWIPXO]: ", line)]
    bad = [t for t in tags if t.startswith(("E: ", "W: "))]
    # An override nobody needs any more hides nothing but would hide a new finding.
    stale = [t for t in tags if "unused-override" in t or "mismatched-override" in t]
    # Only notes, but each one a protection the distribution's build flags would have
    # given: `make linux-package` compiles with dpkg-buildflags.
    unhardened = [t for t in tags if " hardening-" in t]
    check(status == 0 and not bad and not stale and not unhardened,
          f"lintian (status {status}): {bad + stale + unhardened or out.strip()}")
    print(f"lintian: no error, no warning, no missing hardening ({len(tags)} lesser notes)")


def names_in(relation):
    """Package names a Depends-like field mentions, every alternative counted."""
    names = set()
    for part in re.split(r"[,|]", relation):
        m = re.match(r"\s*([a-z0-9][a-z0-9+.-]+)", part)
        if m:
            names.add(m.group(1))
    return names


def owners(paths):
    """For each file, the installed package that holds it, whichever spelling of a merged
    /usr dpkg knows it by; one dpkg-query for them all."""
    spellings = {}
    for path in paths:
        for p in (path, os.path.realpath(path)):
            for q in (p, p[4:] if p.startswith("/usr/") else "/usr" + p):
                spellings.setdefault(path, []).append(q)
    asked = sorted({q for qs in spellings.values() for q in qs})
    # It fails for the spellings it does not know, and answers for the others.
    _, out = run("dpkg-query", "-S", *asked)
    holder = {}
    for line in out.splitlines():
        if line.startswith("diversion "):
            continue
        m = re.match(r"^([^:\s][^:]*?)(?::[a-z0-9-]+)?(?:, [^:]+)?: (/\S+)$", line)
        if m:
            holder[m.group(2)] = m.group(1)
    found = {}
    for path, qs in spellings.items():
        known = [holder[q] for q in qs if q in holder]
        if not known:
            raise h.TestFailure(f"no installed package holds {path}")
        found[path] = known[0]
    return found


def closure(roots):
    """The packages roots stand for: themselves, what provides them, and all they depend on."""
    providers, relations = {}, {}
    out = output_of("dpkg-query", "-W", "-f", "${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n")
    for line in out.splitlines():
        name, provides, deps = (line.split("\t") + ["", ""])[:3]
        providers.setdefault(name, set()).add(name)
        for virtual in names_in(provides):
            providers.setdefault(virtual, set()).add(name)
        relations.setdefault(name, set()).update(names_in(deps))
    seen, todo = set(), list(roots)
    while todo:
        for real in providers.get(todo.pop(), ()):
            if real not in seen:
                seen.add(real)
                todo.extend(relations.get(real, ()))
    return seen


def case_depends(pkg, args):
    need_tools("ldd", "objdump", "dpkg-query")
    game = pkg.path(GAME)
    depends = names_in(pkg.field("Depends"))
    check(depends, "the package has no Depends")
    needed = re.findall(r"^\s*NEEDED\s+(\S+)", output_of("objdump", "-p", game), re.M)
    check(needed, "objdump found no NEEDED entries in the game")

    loaded = {}
    for line in output_of("ldd", game).splitlines():
        line = line.strip()
        check("not found" not in line, f"ldd: {line}")
        m = re.match(r"(\S+) => (/\S+)", line) or re.match(r"(/\S+)", line)
        if m:
            loaded[os.path.basename(m.group(1))] = m.group(m.lastindex)
    missing = [n for n in needed if n not in loaded]
    check(not missing, f"ldd does not resolve {missing}")

    everything = closure(depends)
    holders = owners(loaded.values())
    faults = []
    for soname, path in sorted(loaded.items()):
        pkgname = holders[path]
        # What the game links itself must be named; what those libraries pull in comes
        # with the packages named.
        where = depends if soname in needed else everything
        verdict = "ok" if pkgname in where else "MISSING"
        print(f"{soname:32} {pkgname:24} {'direct' if soname in needed else 'indirect':8} "
              f"{verdict}")
        if pkgname not in where:
            faults.append(f"{soname} ({pkgname})")
    check(not faults, f"libraries from packages Depends does not bring: {', '.join(faults)}; "
          f"Depends: {pkg.field('Depends')}")
    print(f"Depends: {pkg.field('Depends')}")


def alt_f4(s, win):
    s.focus(win)
    s.keys("alt+F4")


def wmctrl_close(s, win):
    s.run("wmctrl", "-c", "Form1")


def case_starts_and_closes(pkg, args):
    pics = h.Pictures(args.assets)
    game = pkg.path(GAME)
    # Under X11 the window carries no desktop file name: a desktop matches its class
    # against the entries' StartupWMClass, the entry being named by the AppStream id.
    wm_class = desktop_entry(pkg.path(DESKTOP)).get("StartupWMClass")
    for what, managed, close in (("Alt+F4 with no window manager", False, alt_f4),
                                 ("wmctrl -c under openbox", True, wmctrl_close)):
        with h.Session(window_manager=managed) as s:
            proc = s.start_game(game)
            win = s.wait_window("Form1", proc, timeout=15)
            # The stripped, optimised build draws its scene from the pictures it carries.
            figure = h.wait_for(lambda: h.locate(pics.figure, s.shot(win), [h.MUZZLE]), 5,
                                what="the figure drawn in Form1")
            check(figure == (10, 320), f"{what}: figure drawn at {figure}")
            classes = re.findall(r'"([^"]*)"', s.run("xprop", "-id", str(win), "WM_CLASS"))
            check(classes[1:] == [wm_class], f"{what}: the window's WM_CLASS is {classes}, "
                  f"the desktop entry's StartupWMClass {wm_class}")
            close(s, win)
            status = h.wait_exit(proc, 10, what)
            check(status == 0, f"{what}: the game ended with status {status}: {h.tail(proc)}")
            print(f"{what}: Form1 showed the figure at {figure}, exit status 0")


def tree(root):
    """Every file and link under root: its mode, and what it holds or points to."""
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                found[os.path.relpath(path, root)] = ("link", os.readlink(path))
                continue
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            found[os.path.relpath(path, root)] = (oct(os.stat(path).st_mode & 0o7777), digest)
    return found


def case_same_as_install(pkg, args):
    build = args.build_dir
    check(build and os.path.isfile(os.path.join(build, "cmake_install.cmake")),
          f"no configured build in {build}: `make linux-package` makes it")
    need_tools("cmake")
    dest = tempfile.mkdtemp(prefix="mj-install-")
    try:
        output_of("cmake", "--install", build, "--prefix", os.path.join(dest, "usr"))
        installed, packed = tree(dest), tree(pkg.root)
    finally:
        shutil.rmtree(dest, ignore_errors=True)
    only_installed = sorted(installed.keys() - packed.keys())
    only_packed = sorted(packed.keys() - installed.keys())
    check(not only_installed and only_packed == sorted(DEBIAN_ONLY),
          f"cmake --install only: {only_installed}; package only: {only_packed}, "
          f"want {sorted(DEBIAN_ONLY)}")
    # The package's program is the installed one stripped; all else is the same bytes (a
    # difference means the package is older than the build: `make linux-package` again).
    differ = sorted(p for p in installed
                    if installed[p][1:] != packed[p][1:] and p != GAME)
    modes = sorted(p for p in installed if installed[p][0] != packed[p][0])
    check(not differ and not modes, f"contents differ: {differ}; modes differ: {modes}")
    print(f"cmake --install and the package agree on {len(installed)} files; the package "
          f"adds {', '.join(DEBIAN_ONLY)}")


CASES = {
    "desktop_entry": case_desktop_entry,
    "appstream": case_appstream,
    "lintian": case_lintian,
    "depends": case_depends,
    "starts_and_closes": case_starts_and_closes,
    "same_as_install": case_same_as_install,
}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--deb", required=True, help="the package made by make linux-package")
    p.add_argument("--version", required=True, help="the project's version")
    p.add_argument("--assets", required=True, help="folder with the game's pictures")
    p.add_argument("--build-dir", help="the build the package was made from")
    p.add_argument("--case", required=True, choices=sorted(CASES))
    args = p.parse_args()
    try:
        with Package(args.deb) as pkg:
            CASES[args.case](pkg, args)
    except h.TestFailure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
