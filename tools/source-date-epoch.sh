#!/bin/sh
# Prints the time every time stamp in the packages is set to (SOURCE_DATE_EPOCH, seconds
# since 1970): the last commit's time in a git checkout, else (sources unpacked from an
# archive) noon of the release date dist/CMakeLists.txt gives the manual page and the
# changelog, so that the same sources always say the same time.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
top=$(git -C "$root" rev-parse --show-toplevel 2>/dev/null || true)
if [ "$top" = "$root" ]; then
  git -C "$root" log -1 --format=%ct
else
  date=$(sed -n 's/^set(MJ_RELEASE_DATE "\([0-9-]*\)")$/\1/p' "$root/dist/CMakeLists.txt")
  [ -n "$date" ] || { echo "source-date-epoch: no MJ_RELEASE_DATE in dist/CMakeLists.txt" >&2; exit 1; }
  date -u -d "$date 12:00:00" +%s
fi
