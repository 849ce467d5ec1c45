#!/usr/bin/env python3
"""Makes the Wine prefix the Windows end-to-end tests run in, once: a fresh prefix in the
build tree whose programs all open in one virtual desktop of a fixed size, so that Wine
draws the windows' frames itself and a window's outer rectangle is Windows' own.

    make_prefix.py PREFIX [DPI]

DPI, where given, is the screen density the prefix's user has chosen in the display
settings (96 when not given).
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wine_harness import DESKTOP, wine_env  # noqa: E402


def main():
    prefix = os.path.abspath(sys.argv[1])
    dpi = int(sys.argv[2]) if len(sys.argv) > 2 else None
    stamp = os.path.join(prefix, ".mj-ready")
    if os.path.exists(stamp):
        print(f"prefix ready: {prefix}")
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
    with open(stamp, "w") as f:
        f.write("ready\n")
    print(f"prefix made: {prefix}")


if __name__ == "__main__":
    main()
