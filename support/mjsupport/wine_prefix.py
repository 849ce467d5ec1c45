#!/usr/bin/env python3
"""Makes the Wine prefix the Windows end-to-end tests and the benchmark run in, once: a fresh
prefix in the build tree whose programs all open in one virtual desktop of a fixed size, so
that Wine draws the windows' frames itself and a window's outer rectangle is Windows' own;
and with Wine's own fonts in its Fonts folder, as Windows has its own there.

    python3 -m mjsupport.wine_prefix PREFIX [DPI]    (support/ on the PYTHONPATH)

DPI, where given, is the screen density the prefix's user has chosen in the display
settings (96 when not given).

Wine registers its fonts by file name only ("MS Sans Serif" = sserife.fon) and looks for
them in the prefix's Fonts folder, which Debian's Wine leaves empty (its fonts lie in
fonts-wine's folder). Without them "MS Sans Serif" falls back to whatever fontconfig
offers for the name, DejaVu Sans, an outline font drawn smoothed; on Windows, as with
Wine's own sserife.fon, it is a bitmap font in two colours.
"""

import glob
import os
import shutil
import subprocess
import sys

from mjsupport.wine import DESKTOP, wine_env

# Where Wine's own fonts are installed: Debian's fonts-wine, Wine built from its sources.
WINE_FONTS = ("/usr/share/wine/fonts", "/usr/local/share/wine/fonts", "/opt/wine*/share/wine/fonts")


def install_fonts(prefix):
    """Wine's own fonts into the prefix's Fonts folder, those that are not there yet."""
    folders = [f for pattern in WINE_FONTS for f in sorted(glob.glob(pattern))
               if os.path.exists(os.path.join(f, "sserife.fon"))]
    if not folders:
        sys.exit(f"no folder of Wine's own fonts (with sserife.fon) in {', '.join(WINE_FONTS)}: "
                 "tools/install-deps.sh installs fonts-wine")
    target = os.path.join(prefix, "drive_c", "windows", "Fonts")
    os.makedirs(target, exist_ok=True)
    there = {name.lower() for name in os.listdir(target)}
    added = 0
    for path in sorted(glob.glob(os.path.join(folders[0], "*"))):
        name = os.path.basename(path)
        if name.lower() not in there and os.path.isfile(path):
            shutil.copyfile(path, os.path.join(target, name))
            added += 1
    return folders[0], added


def main():
    prefix = os.path.abspath(sys.argv[1])
    dpi = int(sys.argv[2]) if len(sys.argv) > 2 else None
    stamp = os.path.join(prefix, ".mj-ready")
    if os.path.exists(stamp):
        # A prefix made before its fonts were put there gets them now.
        source, added = install_fonts(prefix)
        print(f"prefix ready: {prefix}" + (f" ({added} fonts added from {source})" if added else ""))
        return
    shutil.rmtree(prefix, ignore_errors=True)
    env = wine_env(os.environ, prefix)
    # Made without a display: nothing of it needs one.
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)

    def run(*argv):
        r = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=600)
        if r.returncode != 0:
            sys.exit(f"{' '.join(argv)} failed with {r.returncode}: "
                     f"{r.stderr.decode(errors='replace')[-2000:]}")
    run("wineboot", "-i")
    run("wine", "reg", "add", r"HKCU\Software\Wine\Explorer", "/v", "Desktop", "/d", "Default",
        "/f")
    run("wine", "reg", "add", r"HKCU\Software\Wine\Explorer\Desktops", "/v", "Default", "/d",
        f"{DESKTOP[0]}x{DESKTOP[1]}", "/f")
    if dpi is not None:
        # Where the display settings keep the user's choice, and the older place Wine
        # also reads it from.
        for key in (r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts"):
            run("wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                str(dpi), "/f")
    run("wineserver", "-w")
    source, added = install_fonts(prefix)
    print(f"{added} fonts from {source}")
    with open(stamp, "w") as f:
        f.write("ready\n")
    print(f"prefix made: {prefix}")


if __name__ == "__main__":
    main()
