#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need, and
# only those that are missing. Safe to run again and again: it does nothing when all is here.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  # tests
  googletest libgtest-dev python3
  # running and looking at the window without a desktop
  xvfb xauth xdotool x11-utils imagemagick openbox wmctrl
  # the fallback font of the window (line height 13 at 11 pixels)
  fonts-dejavu-core
  # robustness checks: sanitizers, fuzzing, leaks, file access
  clang libclang-rt-14-dev valgrind strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "install-deps: these Debian packages are missing and I cannot install them" >&2
  echo "  (not root, and no password-less sudo):" >&2
  echo "  ${missing[*]}" >&2
  echo "  Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
