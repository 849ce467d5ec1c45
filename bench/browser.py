"""The browser's rows of the benchmark: the game's site in headless Chromium against a plain
page that shows the same first frame by the usual means of the web (bench/web/plain.js),
measured by turns in one run (bench/web/measure.js), and the bytes a player downloads.
"""

import gzip
import json
import os
import shutil
import statistics
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# Seconds after the first frame before the idle span, and the span: fifteen patrol ticks.
SETTLE = 1.0
SPAN = 3.0
# The plain page standing still, no patrol: what Chromium costs for a page that does
# nothing. Fewer runs, no bar.
STILL_RUNS = 7
# A phone's first frame (its screen emulated, the CPU slowed four times) and a second visit,
# for each page.
PHONE_RUNS = 15
SECOND_RUNS = 15


class Missing(Exception):
    pass


try:
    import brotli
except ImportError:
    brotli = None


def compressed_sizes(path):
    data = open(path, "rb").read()
    sizes = {"raw": len(data), "gzip": len(gzip.compress(data, compresslevel=9, mtime=0))}
    if brotli is not None:
        sizes["brotli"] = len(brotli.compress(data, quality=11))
    return sizes


def downloads(loaded, roots):
    """The files of the page's loads (URL paths), found under their folders, and their sizes.
    A file the page loads twice counts once: with no cache, as the runs have it, the favicon
    and the manifest's icon are two downloads, where a player's browser has the second from
    its cache."""
    total = {}
    files = []
    for url in dict.fromkeys(loaded):
        for prefix, folder in roots:
            if url.startswith(prefix):
                rel = url[len(prefix):] or "index.html"
                path = os.path.join(folder, rel)
                break
        else:
            raise RuntimeError(f"the page loaded {url}, which is no file of the site")
        sizes = compressed_sizes(path)
        files.append((rel, sizes))
        for k, v in sizes.items():
            total[k] = total.get(k, 0) + v
    return total, files


def measure(site, quick):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    node = shutil.which("node") or shutil.which("nodejs")
    if chromium is None:
        raise Missing("chromium is missing (tools/install-deps.sh bench installs it)")
    if node is None:
        raise Missing("node is missing (tools/install-deps.sh bench installs it)")
    for name in ("index.html", "monsterjagd.js", "monsterjagd.wasm"):
        if not os.path.isfile(os.path.join(site, name)):
            raise Missing(f"{site}/{name} is missing: make web-build builds the site")
    plain = os.path.join(os.path.dirname(os.path.abspath(site)), "bench", "plain")
    subprocess.run([node, os.path.join(HERE, "web", "plain.js"), os.path.join(ROOT, "assets"),
                    plain], check=True)
    # The game's program with nothing of it run: what the first frame cannot go below.
    alone = os.path.join(os.path.dirname(plain), "alone")
    os.makedirs(alone, exist_ok=True)
    shutil.copyfile(os.path.join(HERE, "web", "alone.html"), os.path.join(alone, "index.html"))
    shutil.copyfile(os.path.join(site, "monsterjagd.wasm"), os.path.join(alone, "monsterjagd.wasm"))
    runs, still = (5, 2) if quick else (21, STILL_RUNS)
    phone, second = (3, 3) if quick else (PHONE_RUNS, SECOND_RUNS)
    began = time.monotonic()
    try:
        out = subprocess.run([node, os.path.join(HERE, "web", "measure.js"), site, plain,
                              chromium, str(runs), str(SETTLE), str(SPAN), str(still), alone,
                              str(phone), str(second)],
                             check=True, stdout=subprocess.PIPE, timeout=1800).stdout
    except subprocess.CalledProcessError as e:
        raise Missing(f"the measurement in Chromium failed (status {e.returncode}, said above)")
    result = json.loads(out.decode().strip().splitlines()[-1])
    roots = [("/plain/", plain + "/"), ("/alone/", alone + "/"), ("/", site + "/")]
    result["bytes"] = {name: downloads(loaded, roots) for name, loaded in result["loaded"].items()}
    result["chromium"] = chromium
    result["seconds"] = time.monotonic() - began
    return result


def add_rows(result, error, row, note, fmt):
    """The browser's rows, with row/note/fmt as run.py has them."""
    # The first frame's bar: a program's start (its runtime, the stored layout read, the
    # window made) is more than a plain page ever does, and about 20 ms of it is left over
    # the program's own download and compilation.
    frame_limit = 1.4
    # A slowed CPU weighs more on a program's start than on a plain page.
    phone_limit = 1.5
    frame_bar, idle_bar, bytes_bar = (f"game/plain <= {frame_limit}", "game/plain <= 1.1",
                                      "game <= 300 KB (gzip)")
    phone_bar, second_bar = f"game/plain <= {phone_limit}", "second/first <= 1"
    if error is not None:
        for figure, bar in (("browser: navigation to the first full frame", frame_bar),
                            ("browser, phone: the first full frame", phone_bar),
                            ("browser: a second visit's first full frame", second_bar),
                            ("browser: idle CPU of the tab, patrol running", idle_bar),
                            ("browser: bytes a player downloads", bytes_bar)):
            row(figure, "-", "-", "-", "-", f"{bar}: not measured, {error}", False)
        return

    def values(page, key, sub=None):
        runs = result["runs"][page]
        return [r[key][sub] if sub else r[key] for r in runs]

    game, plain = values("game", "frame_ms"), values("plain", "frame_ms")
    r = statistics.median(game) / statistics.median(plain)
    row("browser: navigation to the first full frame", "ms", fmt(game), fmt(plain) + " plain",
        f"{r:.2f}", frame_bar, r <= frame_limit)
    for label, key in (("  the document and every file it loads downloaded", "files_ms"),
                       ("  the load event", "load_ms"),
                       ("  the scene whole, before the frame that shows it", "ready_ms")):
        g, p = values("game", key), values("plain", key)
        note(label, "ms", fmt(g), fmt(p) + " plain",
             f"{statistics.median(g) - statistics.median(p):+.1f}", "(no bar: game - plain)")
    alone = values("alone", "frame_ms")
    if alone:
        note("  the program alone: fetched, compiled, instantiated, none of it run", "ms",
             fmt(alone), fmt(plain) + " plain",
             f"{statistics.median(alone) / statistics.median(plain):.2f}",
             "(no bar: alone/plain, the least a page carrying the program takes)")

    first = values("game", "frame_ms")
    game, plain = values("phone_game", "frame_ms"), values("phone_plain", "frame_ms")
    if game and plain:
        r = statistics.median(game) / statistics.median(plain)
        row("browser, phone: the first full frame (390 x 844, 3 device pixels a CSS pixel, "
            "touch, the CPU slowed 4 times)", "ms", fmt(game), fmt(plain) + " plain", f"{r:.2f}",
            phone_bar, r <= phone_limit)
    game, plain = values("second_game", "frame_ms"), values("second_plain", "frame_ms")
    if game and plain:
        r = statistics.median(game) / statistics.median(first)
        served = sum(1 for x in result["runs"]["second_game"] if x["worker"])
        row("browser: a second visit's first full frame, against the first visit's", "ms",
            fmt(game), fmt(first) + " first", f"{r:.2f}", second_bar, r <= 1)
        note(f"  served by the game's service worker: {served} of {len(game)} visits; the plain "
             "page's second visit (the browser's cache)", "ms", fmt(game), fmt(plain) + " plain",
             f"{statistics.median(game) / statistics.median(plain):.2f}", "(no bar: game/plain)")

    game, plain = values("game", "idle_pct"), values("plain", "idle_pct")
    g, p = statistics.median(game), statistics.median(plain)
    r = g / p if p > 0 else float("inf")
    row(f"browser: idle CPU over {SPAN:.0f} s, patrol running, all of Chromium", "% core",
        fmt(game, 3), fmt(plain, 3) + " plain", f"{r:.2f}", idle_bar, r <= 1.1)
    for label, kind in (("  the renderer processes", "renderer"),
                        ("  the GPU process (raster, display compositor)", "gpu"),
                        ("  the browser process", "browser")):
        gk = [x.get(kind, 0.0) for x in values("game", "idle_by_kind_pct")]
        pk = [x.get(kind, 0.0) for x in values("plain", "idle_by_kind_pct")]
        m = statistics.median(pk)
        note(label, "% core", fmt(gk, 3), fmt(pk, 3) + " plain",
             f"{statistics.median(gk) / m:.2f}" if m > 0 else "-", "(no bar: game/plain)")
    gm, pm = values("game", "main_pct", "TaskDuration"), values("plain", "main_pct", "TaskDuration")
    m = statistics.median(pm)
    note("  the renderer's main thread, by DevTools' TaskDuration", "% core", fmt(gm, 3),
         fmt(pm, 3) + " plain", f"{statistics.median(gm) / m:.2f}" if m > 0 else "-",
         "(no bar: game/plain)")
    still = values("still", "idle_pct")
    if still:
        s = statistics.median(still)
        note("  the plain page standing still, no patrol", "% core", "-", fmt(still, 3),
             f"{g / s:.2f}" if s > 0 else "-", "(no bar: game/still)")

    (gt, gfiles), (pt, _) = result["bytes"]["game"], result["bytes"]["plain"]
    kb = lambda n: f"{n / 1000:.1f}"
    row("browser: bytes a player downloads, gzip -9 of each file", "KB", kb(gt["gzip"]),
        kb(pt["gzip"]) + " plain", f"{gt['gzip'] / pt['gzip']:.2f}", bytes_bar,
        gt["gzip"] <= 300 * 1000)
    if "brotli" in gt:
        note("  brotli -q 11 of each file", "KB", kb(gt["brotli"]), kb(pt["brotli"]) + " plain",
             f"{gt['brotli'] / pt['brotli']:.2f}", "(no bar)")
    else:
        note("  brotli", "KB", "-", "-", "-", "(not measured: python3 has no brotli module)")
    note("  as stored, uncompressed", "KB", kb(gt["raw"]), kb(pt["raw"]) + " plain",
         f"{gt['raw'] / pt['raw']:.2f}", "(no bar)")
    biggest = max(gfiles, key=lambda f: f[1]["gzip"])
    note(f"  of it {biggest[0]}, gzip -9", "KB", kb(biggest[1]["gzip"]), "-", "-",
         "(no bar: the others " + ", ".join(f"{name} {kb(s['gzip'])}" for name, s in gfiles
                                           if name != biggest[0]) + ")")


def describe(result):
    runs = result["runs"]
    return (f"browser: {len(runs['game'])} runs each of the game's site and the plain page, by "
            f"turns, in one headless {result.get('version', 'Chromium')} (a new tab a run, "
            f"nothing cached), served from this machine; idle over {SPAN:.0f} s from "
            f"{SETTLE:.0f} s after the first frame; the page standing still {len(runs['still'])} runs"
            + (f"; the program alone {len(runs['alone'])} runs, by turns with them"
               if runs.get("alone") else "")
            + (f"; on a phone {len(runs['phone_game'])} runs each, a second visit "
               f"{len(runs['second_game'])} each" if runs.get("phone_game") else ""))
