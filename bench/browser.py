"""The browser's rows of the benchmark: the game's site in headless Chromium against a plain
page that shows the same first frame by the usual means of the web (bench/web/plain.js) and
against the game's program alone (bench/web/alone.html), measured by turns in one run
(bench/web/measure.js); the bytes a player downloads; and Lighthouse's audits of the site
and the plain page (bench/web/lighthouse.js).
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
# Lighthouse: the version its bars were set with, installed by tools/install-deps.sh bench
# into the build tree, which writes why into `unavailable` there when it cannot be had.
# Three audits of each page with each preset, by turns; the median of each figure, as
# Lighthouse's own advice for a performance score has it.
LIGHTHOUSE_VERSION = "12.2.3"
LIGHTHOUSE_DIR = os.path.join(ROOT, "build-bench", "lighthouse")
LIGHTHOUSE_RUNS = 3
CATEGORIES = (("performance", "performance"), ("accessibility", "accessibility"),
              ("best-practices", "best practices"), ("seo", "SEO"))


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


def tools(site):
    """Chromium, node and the plain page beside the site, or Missing saying what is not here."""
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
    return chromium, node, plain


def measure(site, quick):
    chromium, node, plain = tools(site)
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


def audit(site, quick):
    """Lighthouse's mobile and desktop audits of the site and the plain page, served
    compressed; Missing where Lighthouse cannot be had or its audits fail."""
    chromium, node, plain = tools(site)
    cli = os.path.join(LIGHTHOUSE_DIR, "node_modules", "lighthouse", "cli", "index.js")
    if not os.path.isfile(cli):
        why = os.path.join(LIGHTHOUSE_DIR, "unavailable")
        if os.path.isfile(why):
            raise Missing(f"Lighthouse {LIGHTHOUSE_VERSION} cannot be had here: "
                          + open(why).read().strip())
        raise Missing(f"Lighthouse {LIGHTHOUSE_VERSION} is not installed in {LIGHTHOUSE_DIR} "
                      "(tools/install-deps.sh bench installs it from npm)")
    with open(os.path.join(os.path.dirname(os.path.dirname(cli)), "package.json")) as f:
        version = json.load(f)["version"]
    if version != LIGHTHOUSE_VERSION:
        raise Missing(f"{LIGHTHOUSE_DIR} holds Lighthouse {version}, not {LIGHTHOUSE_VERSION} "
                      "(tools/install-deps.sh bench installs the pinned one)")
    began = time.monotonic()
    try:
        out = subprocess.run([node, os.path.join(HERE, "web", "lighthouse.js"), cli, site, plain,
                              chromium, str(1 if quick else LIGHTHOUSE_RUNS)],
                             check=True, stdout=subprocess.PIPE, timeout=1800).stdout
    except subprocess.CalledProcessError as e:
        raise Missing(f"Lighthouse's audits failed (status {e.returncode}, said above)")
    result = json.loads(out.decode().strip().splitlines()[-1])
    result["seconds"] = time.monotonic() - began
    return result


def add_audit_rows(result, error, row, note, fmt):
    """Lighthouse's rows: each preset's four scores of the game against the plain page's, and
    its first and largest contentful paint. Bars: every score of the game 100; on the mobile
    preset the game's first contentful paint within 1.1 x the plain page's."""
    fcp_limit = 1.1
    score_bar, fcp_bar = "every score 100", f"game/plain <= {fcp_limit}"
    if error is not None:
        for figure, bar in (("Lighthouse, mobile: scores", score_bar),
                            ("  first contentful paint", fcp_bar),
                            ("Lighthouse, desktop: scores", score_bar)):
            row(figure, "-", "-", "-", "-", f"{bar}: not measured, {error}", False)
        return

    def scores(runs):
        medians = {}
        for key, _ in CATEGORIES:
            values = [r["scores"][key] for r in runs]
            medians[key] = None if None in values else statistics.median(values)
        text = " ".join(
            "-" if medians[key] is None else
            f"{medians[key]:.0f}" + ("" if min(r["scores"][key] for r in runs) ==
                                      max(r["scores"][key] for r in runs) else
                                      f" [{min(r['scores'][key] for r in runs)}.."
                                      f"{max(r['scores'][key] for r in runs)}]")
            for key, _ in CATEGORIES)
        return medians, text

    order = "/".join(label for _, label in CATEGORIES)
    for preset in ("mobile", "desktop"):
        game, plain = result["runs"][preset]["game"], result["runs"][preset]["plain"]
        medians, text = scores(game)
        _, plain_text = scores(plain)
        row(f"Lighthouse, {preset}: scores, {order}", "of 100", text, plain_text + " plain", "-",
            score_bar, all(v == 100 for v in medians.values()))
        failed = [sorted({a for r in runs for a in r["failed"]}) for runs in (game, plain)]
        if any(failed):
            note("  the audits that failed", "-", ", ".join(failed[0]) or "-",
                 ", ".join(failed[1]) + " plain" if failed[1] else "-", "-",
                 "(no bar: what kept a score below 100)")
        for label, key, bar in (("  first contentful paint", "fcp_ms",
                                 fcp_bar if preset == "mobile" else None),
                                ("  largest contentful paint", "lcp_ms", None)):
            g, p = [r[key] for r in game], [r[key] for r in plain]
            r = statistics.median(g) / statistics.median(p)
            if bar:
                row(label, "ms", fmt(g), fmt(p) + " plain", f"{r:.2f}", bar, r <= fcp_limit)
            else:
                note(label, "ms", fmt(g), fmt(p) + " plain", f"{r:.2f}", "(no bar: game/plain)")
        warnings = sorted({w for r in game + plain for w in r["warnings"]})
        if warnings:
            note("  Lighthouse warned", "-", "; ".join(warnings), "-", "-", "(no bar)")


def describe_audit(result):
    runs = result["runs"]["mobile"]["game"]
    return (f"Lighthouse {result['version']}: {len(runs)} audits each of the game's site and "
            "the plain page with each of its mobile and desktop presets, by turns, over this "
            "machine's Chromium (a fresh profile each), served from this machine, gzip as a "
            "static host serves them; figures the median")


def add_rows(result, error, row, note, fmt):
    """The browser's rows, with row/note/fmt as run.py has them."""
    # The first frame's bars, against the program alone measured by turns in the same run:
    # no page that carries the program gets its first frame sooner, so what the game takes
    # beyond it is its own start and first paint. The bars guard that against growing;
    # the plain page, which carries no program, stands beside them without one.
    frame_limit = 1.35
    # A slowed CPU weighs more on a program's start than on its download and compilation.
    phone_limit = 1.8
    frame_bar, idle_bar, bytes_bar = (f"game/alone <= {frame_limit}", "game/plain <= 1.1",
                                      "game <= 300 KB (gzip)")
    phone_bar, second_bar = f"game/alone <= {phone_limit}", "second/first <= 1"
    if error is not None:
        for figure, bar in (("browser: navigation to the first full frame", frame_bar),
                            ("browser, phone: the first full frame", phone_bar),
                            ("browser: a second visit's first full frame", second_bar),
                            ("browser: idle CPU of the tab, patrol running", idle_bar),
                            ("browser: bytes a player downloads", bytes_bar)):
            row(figure, "-", "-", "-", "-", f"{bar}: not measured, {error}", False)
        return

    def values(page, key, sub=None):
        runs = result["runs"].get(page, [])
        return [r[key][sub] if sub else r[key] for r in runs]

    def first_frame(figure, prefix, limit, bar):
        game, alone = values(prefix + "game", "frame_ms"), values(prefix + "alone", "frame_ms")
        plain = values(prefix + "plain", "frame_ms")
        r = statistics.median(game) / statistics.median(alone)
        row(figure, "ms", fmt(game), fmt(alone) + " alone", f"{r:.2f}", bar, r <= limit)
        note("  the plain page, no program", "ms", fmt(game), fmt(plain) + " plain",
             f"{statistics.median(game) / statistics.median(plain):.2f}",
             "(no bar: game/plain; alone/plain "
             f"{statistics.median(alone) / statistics.median(plain):.2f})")

    first_frame("browser: navigation to the first full frame", "", frame_limit, frame_bar)
    for label, key in (("  the document and every file it loads downloaded", "files_ms"),
                       ("  the load event", "load_ms"),
                       ("  the scene whole, before the frame that shows it", "ready_ms")):
        g, p = values("game", key), values("plain", key)
        note(label, "ms", fmt(g), fmt(p) + " plain",
             f"{statistics.median(g) - statistics.median(p):+.1f}", "(no bar: game - plain)")

    first = values("game", "frame_ms")
    if values("phone_game", "frame_ms"):
        first_frame("browser, phone: the first full frame (390 x 844, 3 device pixels a CSS "
                    "pixel, touch, the CPU slowed 4 times)", "phone_", phone_limit, phone_bar)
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
            + (f"; on a phone {len(runs['phone_game'])} runs each"
               + (" (the program alone among them)" if runs.get("phone_alone") else "")
               + f", a second visit {len(runs['second_game'])} each"
               if runs.get("phone_game") else ""))
