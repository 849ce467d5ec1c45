#!/usr/bin/env bash
# Fuzzes the rules for SECONDS (default 300): builds scene_fuzz with the fuzz preset (clang,
# in build-fuzz) and runs it on a copy of the seed corpus, so what it learns never lands in
# the tree. Exits non-zero on the first crash; the input that crashed is kept as
# tests/fuzz/crash-*. JOBS compile at once (2 unless given).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-300}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-2}" --target scene_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/fuzz/corpus/* "$work/"
cd "$work"
"$root/build-fuzz/bin/scene_fuzz" -max_total_time="$seconds" -timeout=10 \
  -artifact_prefix="$root/tests/fuzz/" -print_final_stats=1 "$work"
