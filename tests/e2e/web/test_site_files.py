#!/usr/bin/env python3
"""The site's files are the build's own: a stale file in the site folder (a file an older
build left there, or anyone else) is neither kept by the service worker nor packed in the
zip. A copy of the built site with such a file gets, from the build's list of the site's
files, the very sw.js the build wrote and a zip of exactly the listed files; and the page's
scripts ship minified.

    test_site_files.py <site> <cmake> <shell/web> <terser> <zip_site.py>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

SCRIPTS = ("page.js", "page_timers.js", "touch.js", "sw.js")


def fail(what):
    sys.exit(f"FAIL: {what}")


def main(site, cmake, web, terser, zip_site):
    site = os.path.normpath(site)
    with open(site + ".files", encoding="utf-8") as f:
        listed = sorted(line for line in f.read().split("\n") if line)
    for name in ("index.html", "sw.js", "monsterjagd.wasm", "icon-180.png"):
        if name not in listed:
            fail(f"the build's list of the site's files has no {name}: {listed}")

    with tempfile.TemporaryDirectory(prefix="mj-site-") as tmp:
        copy = os.path.join(tmp, "site")
        shutil.copytree(site, copy)
        shutil.copy(site + ".files", copy + ".files")
        with open(os.path.join(copy, "stale.js"), "w", encoding="utf-8") as f:
            f.write("// left by an older build\n")
        os.remove(os.path.join(copy, "sw.js"))

        subprocess.run([cmake, f"-DSITE={copy}", f"-DFILES={copy}.files",
                        f"-DSOURCE={os.path.join(web, 'sw.js')}", f"-DTERSER={terser}", "-P",
                        os.path.join(web, "keep_site.cmake")], check=True)
        with open(os.path.join(copy, "sw.js"), "rb") as f:
            written = f.read()
        with open(os.path.join(site, "sw.js"), "rb") as f:
            built = f.read()
        if b"stale.js" in written:
            fail("the service worker keeps the stale file")
        if written != built:
            fail("the service worker written beside a stale file is not the one the build "
                 "wrote: the stale file went into the build's name")

        out = os.path.join(tmp, "site.zip")
        subprocess.run([sys.executable, zip_site, copy, out, "top"], check=True)
        with zipfile.ZipFile(out) as z:
            packed = sorted(n[len("top/"):] for n in z.namelist())
        if packed != listed:
            fail(f"the zip holds {packed}, the build made {listed}")

    for name in SCRIPTS:
        with open(os.path.join(site, name), encoding="utf-8") as f:
            shipped = f.read()
        with open(os.path.join(web, name), encoding="utf-8") as f:
            source = f.read()
        if len(shipped) >= len(source) or "\n// " in shipped:
            fail(f"{name} ships as written ({len(shipped)} bytes of {len(source)}), not minified")
    print(f"ok: {len(listed)} files kept and zipped, a stale one left out; "
          f"{len(SCRIPTS)} scripts minified")


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
