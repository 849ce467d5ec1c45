#!/usr/bin/env bash
# Runs a Windows program under Wine: run.sh PROGRAM.exe [ARGUMENTS...]
#
# Wine gets a prefix of its own, never the user's ~/.wine: <build tree>/wine, the build tree
# being the nearest folder above the program with a CMakeCache.txt (MJ_WINEPREFIX overrides
# it). The first run makes the prefix (wineboot -i), quietly and once, even when tests start
# side by side. Wine's debugging chatter is off, so what the program writes is all there is.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: run.sh PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi

prefix=${MJ_WINEPREFIX:-}
if [ -z "$prefix" ]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do
    dir=$(dirname "$dir")
  done
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    echo "run.sh: $1 is in no build tree; set MJ_WINEPREFIX" >&2
    exit 2
  fi
  prefix=$dir/wine
fi

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEARCH=win64
# No offer to download Mono or Gecko: the game needs neither.
export WINEDLLOVERRIDES="mscoree=;mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

if [ ! -f "$prefix/.made" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.made" ]; then
      # Headless: nothing of it needs a display, and on a desktop it would show a window.
      env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >/dev/null 2>&1
      # wineboot returns before the prefix is written out; its server's end says it is.
      wineserver -w
      touch "$prefix/.made"
    fi
  ) 9>"$prefix.lock"
fi

exec wine "$@"
