#!/usr/bin/env bash
# Runs a program of the browser's build under node: node.sh PROGRAM.js [ARGUMENTS...]
#
# What CTest, GoogleTest's discovery and the golden replays start for a built program, as
# Wine's run.sh is for the Windows build. Emscripten 3.1.6's loader takes a global fetch for
# a browser's and loads its .wasm with it, which node 18 and later have: told not to have
# it, node reads the file as the loader expects. Node 16 and older know neither fetch nor
# the switch, so it is given only to a node that takes it.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: node.sh PROGRAM.js [ARGUMENTS...]" >&2
  exit 2
fi

node=${MJ_NODE:-$(command -v node || command -v nodejs || true)}
if [ -z "$node" ]; then
  echo "node.sh: no node (Debian: nodejs)" >&2
  exit 127
fi

# Asking node costs as much as starting the program itself, and a test run starts hundreds:
# the answer is kept beside the program, for this node as it is now.
flags=()
node=$(readlink -f "$node")
known="$node $(stat -c %Y.%s "$node")"
cache=$(dirname "$1")/.node-flags
answer=$(cat "$cache" 2>/dev/null || true)
if [ "${answer% *}" != "$known" ]; then
  if "$node" -e 'process.exit(process.allowedNodeEnvironmentFlags.has("--no-experimental-fetch") ? 0 : 1)' 2>/dev/null; then
    answer="$known --no-experimental-fetch"
  else
    answer="$known -"
  fi
  # Written whole, then renamed: programs started side by side read one answer or none.
  { echo "$answer" >"$cache.$$" && mv -f "$cache.$$" "$cache"; } 2>/dev/null || true
fi
[ "${answer##* }" = - ] || flags+=("${answer##* }")
exec "$node" "${flags[@]}" "$@"
