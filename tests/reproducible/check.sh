#!/usr/bin/env bash
# Builds the four packages a second time and holds them byte for byte to the ones already
# made in build-package/, build-windows/ and build-web/ (make linux-package,
# windows-package, web-package): from a copy of the sources in a new folder (on another file system
# where there is one), whose files all carry the time of copying, at a later time and under
# another umask, with the same SOURCE_DATE_EPOCH. On a difference it prints diffoscope's
# report of it, keeps the second build for a look and fails.
#
#   check.sh    run from anywhere; the project is the folder two above this script
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
: "${SOURCE_DATE_EPOCH:=$(./tools/source-date-epoch.sh)}"
export SOURCE_DATE_EPOCH

# The one file of each kind the first build made.
first=()
for pattern in 'build-package/monsterjagd_*.deb' 'build-windows/monsterjagd-*-win64.zip' \
               'build-windows/monsterjagd-*-win64-setup.exe' 'build-web/monsterjagd-*-web.zip'; do
  # shellcheck disable=SC2206
  found=($pattern)
  if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
    echo "reproducible: want exactly one $pattern, found: ${found[*]}" >&2
    echo "  (make linux-package windows-package web-package makes them; remove stale versions)" >&2
    exit 2
  fi
  first+=("${found[0]}")
done

# Where there is one, a folder on another file system than the project's (tmpfs lists a
# folder's files in another order than ext4), so that a package cannot take its order from
# the file system unnoticed.
base=${TMPDIR:-/tmp}
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
   [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$root")" ] &&
   ! findmnt -no OPTIONS --target /dev/shm 2>/dev/null | grep -qw noexec; then
  base=/dev/shm
fi
second=$(mktemp -d "$base/mj-reproducible.XXXXXX")
copy=$second/monsterjagd
mkdir "$copy"

# What the first build was made of: the files git knows or would add, as they are now;
# outside a git checkout everything but the build folders.
if [ "$(git rev-parse --show-toplevel 2>/dev/null || true)" = "$root" ]; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -C "$copy" -xmf -
else
  tar --exclude='./build' --exclude='./build-*' -cf - . | tar -C "$copy" -xmf -
fi

echo "reproducible: building the packages again in $copy"
started=$(date +%s)
log=$second/build.log
if ! (umask 077 && make -C "$copy" --no-print-directory linux-package windows-package web-package) >"$log" 2>&1; then
  cat "$log" >&2
  echo "reproducible: the second build failed (kept in $second)" >&2
  exit 1
fi
echo "reproducible: second build took $(($(date +%s) - started)) s"

status=0
for file in "${first[@]}"; do
  if cmp -s "$file" "$copy/$file"; then
    echo "reproducible: $file is the same"
  else
    echo "reproducible: $file differs; diffoscope's report:"
    diffoscope --no-progress --text - "$file" "$copy/$file" || true
    status=1
  fi
done

if [ $status -eq 0 ]; then
  rm -rf "$second"
else
  echo "reproducible: packages differ; the second build is kept in $second" >&2
fi
exit $status
