#!/usr/bin/env python3
"""Packs the browser's site into the zip a static host or a game portal takes: the files
sorted, each with the same time (SOURCE_DATE_EPOCH) and mode, so one commit always gives
the same bytes. The files are those the build made, as it lists them beside the folder
(<site folder>.files, one a line): whatever else the folder holds is left out, as the
site's service worker leaves it.

    zip_site.py <site folder> <out.zip> <top folder in the zip>
"""

import os
import sys
import time
import zipfile


def main(site, out, top):
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315576000"))
    # A zip's times start in 1980 and count in two seconds.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with open(os.path.normpath(site) + ".files", encoding="utf-8") as f:
        names = sorted(line for line in f.read().split("\n") if line)
    tmp = out + ".part"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name in names:
            info = zipfile.ZipInfo(f"{top}/{name}", date_time=stamp)
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            with open(os.path.join(site, name), "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
