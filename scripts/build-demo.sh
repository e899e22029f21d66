#!/usr/bin/env bash
# Builds the demo command's build, the one families run: the system's
# default compiler (GCC on Debian), Release, no tests and no benchmarks.
# Used by scripts/demo.sh and, as the tests' guard, by scripts/test.sh.
#   scripts/build-demo.sh BUILD
#   QV_JOBS  parallel build jobs (default: all cores)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/build-demo.sh BUILD" >&2; exit 2; }
cd "$(dirname "$0")/.."
if [ ! -f "$1/CMakeCache.txt" ]; then
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$1" -j "${QV_JOBS:-$(nproc)}"
