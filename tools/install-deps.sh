#!/usr/bin/env bash
# Installs the Debian packages one use of the project needs, and only those that are
# missing. Safe to run again and again: it does nothing when all is here.
#
#   install-deps.sh play    build and play the game (what `make run` needs)
#   install-deps.sh test    play, plus every tool the test suite runs
#   install-deps.sh package play, plus what makes the Debian package
#   install-deps.sh bench   play, plus what the benchmarks run (the Windows build's rows
#                           among them: MinGW-w64 and Wine; the browser's: emscripten,
#                           node and Chromium), and the pinned Lighthouse from npm into
#                           build-bench/lighthouse (where it cannot be had, it says why in
#                           build-bench/lighthouse/unavailable and goes on: the bench's
#                           row says so)
#   install-deps.sh fuzz    the rules' fuzzer: clang and its fuzzer runtime
#   install-deps.sh windows the Windows build, cross-compiled: MinGW-w64 and NSIS
#   install-deps.sh windows-run  the Windows build, and Wine to play it
#   install-deps.sh web     the browser's build: Debian's emscripten (and its node), terser
set -euo pipefail

use=${1:-play}

# every build makes mj_store with the build machine's own compiler, a cross build too; it
# compresses the browser's pictures with zlib
store=(g++ zlib1g-dev)
play=(
  cmake ninja-build make pkg-config "${store[@]}"
  # the stored layout is read with nlohmann's JSON library, header-only
  nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  # the fallback font of the window (line height 13 at 11 pixels)
  fonts-dejavu-core
  # Qt's Wayland platform, for a Wayland desktop without XWayland
  qt6-wayland
)
# running and looking at the window without a desktop
headless=(python3 xvfb xauth xdotool x11-utils imagemagick)
# the benchmark gives its programs a session bus, as a desktop does
bus=(dbus-daemon)
# clang's sanitizer and fuzzer runtime comes in a package named after clang's major
# version, so it is chosen to match whatever clang Debian installs (see below)
clang=(clang)
# the Windows build: MinGW-w64's compiler with POSIX threads (std::thread and friends),
# GoogleTest's sources to build the tests with it, NSIS for the installer, Python for the
# wrapper that hands NSIS the installer's files in a fixed order (dist/windows)
windows=(cmake ninja-build make "${store[@]}" g++-mingw-w64-x86-64-posix googletest nsis python3)
# the browser's build: Debian's emscripten with its clang and node, GoogleTest's sources to
# build the tests with it, terser to minify the site's scripts
web=(cmake ninja-build make "${store[@]}" emscripten nodejs googletest nlohmann-json3-dev terser)
# running the Windows build's tests: Wine, and the fonts its window frames are drawn with
wine=(wine wine64 fonts-wine)
# the Debian package: CPack asks dpkg-shlibdeps for Depends and file which files are programs;
# Python counts its Installed-Size (tools/deb_installed_size.py)
package=(dpkg-dev file python3)

case "$use" in
  play) packages=("${play[@]}") ;;
  windows) packages=("${windows[@]}" nlohmann-json3-dev) ;;
  windows-run) packages=("${windows[@]}" nlohmann-json3-dev "${wine[@]}") ;;
  web) packages=("${web[@]}") ;;
  package) packages=("${play[@]}" "${package[@]}") ;;
  bench) packages=("${play[@]}" "${headless[@]}" "${bus[@]}" "${windows[@]}" "${wine[@]}" "${web[@]}" chromium) ;;
  fuzz) packages=(cmake ninja-build make "${store[@]}" nlohmann-json3-dev "${clang[@]}") ;;
  test)
    packages=(
      "${play[@]}" "${headless[@]}" "${clang[@]}"
      googletest libgtest-dev
      # the format check: the C++ files as .clang-format lays them out (Debian 12's version)
      clang-format-14
      # a window manager for the end-to-end tests
      openbox wmctrl
      # robustness checks: leaks, file access
      valgrind strace
      # the Wayland end-to-end tests: a headless compositor, its XWayland, its screenshots
      sway xwayland grim
      # the package checks: make it, lint it, validate its desktop entry and metadata
      "${package[@]}" lintian desktop-file-utils appstream
      # the browser build's end-to-end tests: headless Chromium, driven over its DevTools
      # pipe by node (from the web use below)
      chromium
      # the Windows build and its tests under Wine
      "${windows[@]}" "${wine[@]}"
      # the browser's build and its tests under node
      "${web[@]}"
      # what tells two builds' packages apart, when they differ
      diffoscope-minimal
    ) ;;
  *) echo "install-deps: unknown use '$use' (play, package, test, bench, fuzz, windows, windows-run or web)" >&2; exit 2 ;;
esac

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# The major version of the clang that is installed, or else of the one Debian would install.
clang_major() {
  local v
  if command -v clang >/dev/null 2>&1; then
    v=$(clang -dumpversion 2>/dev/null || true)
  else
    v=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  fi
  echo "${v%%.*}"
}

missing_of() {
  local p
  missing=()
  for p in "$@"; do installed "$p" || missing+=("$p"); done
}

as_root=()
install_missing() {
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "install-deps: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      as_root=(sudo)
    else
      echo "install-deps: these Debian packages are missing and I cannot install them" >&2
      echo "  (not root, and no password-less sudo):" >&2
      echo "  ${missing[*]}" >&2
      echo "  Install them with: sudo apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${updated:-}" ]; then
    "${as_root[@]}" apt-get update -qq
    updated=1
  fi
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

missing_of "${packages[@]}"
install_missing

if [ "$use" = test ] || [ "$use" = fuzz ]; then
  major=$(clang_major)
  if [ -z "$major" ]; then
    echo "install-deps: cannot tell which clang is installed" >&2
    exit 1
  fi
  missing_of "libclang-rt-$major-dev"
  install_missing
fi

# The benchmark's audits: Lighthouse at the version its figures were taken with, from npm
# into a folder of the build tree (not globally, not into the sources). 13 wants a newer node
# than Debian's. Not having it is no reason to stop the rest of the bench: the reason goes
# where the bench reads it, and its Lighthouse row says so.
LIGHTHOUSE=12.2.3
lighthouse_dir="$(cd "$(dirname "$0")/.." && pwd)/build-bench/lighthouse"
install_lighthouse() {
  local have="$lighthouse_dir/node_modules/lighthouse/package.json" out why
  if [ -f "$have" ] && grep -q "\"version\": \"$LIGHTHOUSE\"" "$have"; then
    rm -f "$lighthouse_dir/unavailable"
    return 0
  fi
  mkdir -p "$lighthouse_dir"
  if ! command -v npm >/dev/null 2>&1; then
    # Debian's node comes without npm; its own package has it. Tried in a subshell: a
    # machine that cannot install it still runs the rest of the bench.
    (missing=(npm); install_missing) || true
  fi
  if ! command -v npm >/dev/null 2>&1; then
    why="npm is missing and could not be installed (apt-get install npm)"
  elif out=$(npm install --prefix "$lighthouse_dir" --no-audit --no-fund --no-save \
               --save-exact "lighthouse@$LIGHTHOUSE" 2>&1); then
    echo "install-deps: installed lighthouse@$LIGHTHOUSE from npm into $lighthouse_dir"
    rm -f "$lighthouse_dir/unavailable"
    return 0
  else
    why="npm install lighthouse@$LIGHTHOUSE failed: $(printf '%s\n' "$out" | grep -v '^ *$' | tail -n 3 | tr '\n' ' ')"
  fi
  echo "install-deps: $why" >&2
  echo "$why" >"$lighthouse_dir/unavailable"
}

if [ "$use" = bench ]; then
  install_lighthouse
fi
