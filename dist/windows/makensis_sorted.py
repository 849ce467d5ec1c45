#!/usr/bin/env python3
"""Runs in makensis's place for CPack (CPACK_NSIS_EXECUTABLE), with its arguments.

CMake 3.25's CPack writes the uninstaller's Delete and RMDir lines for the installed files
in the order the file system lists the staged folder, which is not the same on another file
system or machine, and the installer's bytes would follow it. Each run of such lines in the
script is sorted first (files by name; folders deepest first, as they must be emptied
before their parent), then Debian's makensis makes the installer from it.
"""
import os
import re
import shutil
import sys

RUNS = (
    (re.compile(rb'^\s*Delete "\$INSTDIR\\'), False),
    (re.compile(rb'^\s*RMDir "\$INSTDIR\\'), True),
)


def kind(line):
    for index, (pattern, _) in enumerate(RUNS):
        if pattern.match(line):
            return index
    return None


def sorted_runs(lines):
    out, run, run_kind = [], [], None
    for line in lines + [None]:
        k = kind(line) if line is not None else None
        if run and k != run_kind:
            out += sorted(run, reverse=RUNS[run_kind][1])
            run = []
        if k is None:
            if line is not None:
                out.append(line)
        else:
            run.append(line)
        run_kind = k
    return out


def main():
    makensis = shutil.which("makensis")
    if makensis is None:
        raise SystemExit("makensis_sorted: makensis is not installed (nsis)")
    scripts = [a for a in sys.argv[1:] if a.endswith(".nsi")]
    for script in scripts:
        with open(script, "rb") as f:
            lines = f.read().splitlines(keepends=True)
        with open(script, "wb") as f:
            f.writelines(sorted_runs(lines))
    os.execv(makensis, [makensis] + sys.argv[1:])


if __name__ == "__main__":
    main()
