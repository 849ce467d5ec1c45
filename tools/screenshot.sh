#!/usr/bin/env bash
# Takes a picture of the game's window during a shot, for the documentation:
#
#   tools/screenshot.sh build/bin/monsterjagd docs/screenshot.png
#
# It builds nothing. It runs the game on a private X server (Xvfb, 1024x800), lets the
# monster walk for a moment, fires one shot and grabs the window alone. The beam shows for
# a tenth of a second only, so it grabs a short series and keeps the first picture that
# has the full 70x9 beam at the muzzle (firing again, up to three times, if none has).
set -euo pipefail

usage="usage: $0 GAME_BINARY OUTPUT.png"
game=${1:?$usage}
out=${2:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
flame="$here/../assets/flame.bmp"

for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x800x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [[ -s "$tmp/display" ]] && break
  sleep 0.1
done
[[ -s "$tmp/display" ]] || { echo "$0: Xvfb did not start: $(cat "$tmp/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$tmp"

"$game" >"$tmp/game.log" 2>&1 &
pids+=($!)
win=
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n1) || true
  [[ -n "$win" ]] && break
  sleep 0.1
done
[[ -n "$win" ]] || { echo "$0: the game's window did not show: $(cat "$tmp/game.log")" >&2; exit 1; }

sleep 1.5
xdotool windowfocus --sync "$win"

# The figure still stands at its start, 10,320, so the beam shows at 80,340.
convert "$flame" -crop 70x9+0+0 +repage "$tmp/beam.png"
chosen=
for attempt in 1 2 3; do
  rm -f "$tmp"/frame-*.ppm
  import -silent -snaps 12 -window "$win" -depth 8 "$tmp/frame-%02d.ppm" &
  grab=$!
  sleep 0.15
  xdotool key space
  wait "$grab"
  for frame in "$tmp"/frame-*.ppm; do
    convert "$frame" -crop 70x9+80+340 +repage "$tmp/muzzle.png"
    differ=$(compare -metric AE "$tmp/muzzle.png" "$tmp/beam.png" null: 2>&1 || true)
    if [[ "$differ" == "0" ]]; then
      chosen=$frame
      break 2
    fi
  done
  sleep 0.3
done
if [[ -z "$chosen" ]]; then
  echo "$0: no picture caught the beam; keeping the last one" >&2
  chosen=$(ls "$tmp"/frame-*.ppm | tail -n1)
fi
mkdir -p "$(dirname "$out")"
convert "$chosen" "$out"
echo "$out: $(identify -format '%wx%h' "$out") window picture"
