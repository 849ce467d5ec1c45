#!/usr/bin/env bash
# Runs a Windows program under Wine: run.sh PROGRAM.exe [ARGUMENTS...]
#
# Wine gets a prefix of its own, never the user's ~/.wine: <build tree>/wine, the build tree
# being the nearest folder above the program with a CMakeCache.txt (MJ_WINEPREFIX overrides
# it). The first run makes the prefix (wineboot -i), quietly and once, even when tests start
# side by side. Wine's debugging chatter is off, so what the program writes is all there is.
#
#   run.sh --keep-server   makes the prefix and starts its Wine server, to stay until
#                          --end-server, and at the latest until the process that started
#                          this one (CTest: the run) ends, however it ends
#   run.sh --end-server    ends it (both need MJ_WINEPREFIX)
#
# Programs that run side by side in one prefix share its server, which ends by itself after
# its last program (at once with Debian's wineserver, which starts it with -p0); a program
# that starts while it ends loses its connection ("wine client error:0: recvmsg: Connection
# reset by peer"). The tests that run at once through this script keep one server running
# from before the first to after the last.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: run.sh PROGRAM.exe [ARGUMENTS...] | --keep-server | --end-server" >&2
  exit 2
fi

prefix=${MJ_WINEPREFIX:-}
case "$1" in
  --keep-server | --end-server)
    if [ -z "$prefix" ]; then
      echo "run.sh $1: set MJ_WINEPREFIX" >&2
      exit 2
    fi ;;
esac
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

if [ "$1" = --end-server ]; then
  [ -d "$prefix" ] || exit 0
  wineserver -k 2>/dev/null || true
  exec wineserver -w
fi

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

if [ "$1" = --keep-server ]; then
  # The run that keeps the server holds the prefix's server lock for as long as it lasts:
  # handed to a watch of its own, which ends the server once the run has ended, by
  # --end-server or a failure that stops it, or killed. A next run waits here for that watch
  # (a second at most, it looks every second) rather than for the server's hour.
  run=$PPID
  # A process's start time, so that a pid used again is not taken for the run.
  started_at='stat=$(cat "/proc/$1/stat" 2>/dev/null) || exit 1; set -- ${stat##*) }; echo "${20}"'
  run_start=$(bash -c "$started_at" started_at "$run")
  exec 9>"$prefix.server"
  if ! flock -w 120 9; then
    echo "run.sh --keep-server: another run still keeps $prefix's server" >&2
    exit 1
  fi
  # A server left over all the same (its watch was killed with the run) ends at once.
  wineserver -k 2>/dev/null || true
  # It stays for an hour after its last program, longer than any test runs between two
  # programs, unless the watch ends it first. Not on this script's output: whoever reads
  # that (CTest) would wait for the server's end. A server still running refuses it (status
  # 2, silently), and one may start between the wait for its end and this, on a loaded
  # machine, from a Wine program that was still on its way out: waited for again.
  started=false
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    wineserver -w
    status=0
    wineserver -p3600 </dev/null >/dev/null 2>&1 9>&- || status=$?
    if [ "$status" -eq 0 ]; then
      started=true
      break
    fi
  done
  if [ "$started" != true ]; then
    echo "run.sh --keep-server: wineserver -p3600 refused ten times (status $status)" >&2
    exit 1
  fi
  # The watch: in a session of its own, so that the Ctrl-C that stops the run does not stop
  # it too, and on no output of the run's. It holds the lock until the server has ended.
  setsid bash -c '
    while [ "$(bash -c "$1" started_at "$2")" = "$3" ]; do sleep 1; done
    wineserver -k 2>/dev/null || true
    wineserver -w' watch "$started_at" "$run" "$run_start" </dev/null >/dev/null 2>&1 &
  exec 9>&-
  # The first program of a server starts Wine's own services, which live as long as the
  # server and keep the output they were started with: started here on nothing, not on the
  # output of the first test, which CTest would wait for to its end.
  exec wine cmd.exe /c exit </dev/null >/dev/null 2>&1
fi

exec wine "$@"
