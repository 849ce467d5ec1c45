#!/usr/bin/env python3
"""The zip a Windows player downloads: one folder named after the package holding the game
(a 64-bit Windows program), its read-me with Windows line ends, and the licence; nothing
else.

    check_zip.py ZIP VERSION
"""

import os
import struct
import sys
import zipfile


def main():
    path, version = sys.argv[1], sys.argv[2]
    if not os.path.exists(path):
        sys.exit(f"FAIL: no zip at {path}: `make windows-package` makes it")
    top = f"monsterjagd-{version}-win64/"
    with zipfile.ZipFile(path) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        want = sorted(top + n for n in ("monsterjagd.exe", "README.txt", "LICENSE.txt"))
        if names != want:
            sys.exit(f"FAIL: the zip holds {names}, want {want}")
        exe = z.read(top + "monsterjagd.exe")
        pe = struct.unpack_from("<I", exe, 0x3C)[0]
        if exe[pe:pe + 4] != b"PE\0\0" or struct.unpack_from("<H", exe, pe + 4)[0] != 0x8664:
            sys.exit("FAIL: the zip's monsterjagd.exe is no 64-bit Windows program")
        readme = z.read(top + "README.txt")
        if b"\r\n" not in readme or b"\n" in readme.replace(b"\r\n", b""):
            sys.exit("FAIL: the read-me's lines do not end as Windows' editors expect")
        if version.encode() not in readme:
            sys.exit(f"FAIL: the read-me does not name version {version}")
    print(f"PASS: {names}")


if __name__ == "__main__":
    main()
