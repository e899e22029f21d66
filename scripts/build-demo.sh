#!/usr/bin/env bash
# Builds the demo command's build, the one families run: the system's
# default compiler (GCC on Debian), Release, no tests and no benchmarks.
# Used by scripts/demo.sh and, as the tests' guard, by scripts/test.sh.
# A line as the configure and the build start; the build's progress on one
# line in steps of ten per cent (Makefiles' "[ NN%]" and Ninja's "[N/M]"
# lines), anything else the build says (a compiler's error) as it comes.
#   scripts/build-demo.sh BUILD
#   QV_JOBS  parallel build jobs (default: all cores)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/build-demo.sh BUILD" >&2; exit 2; }
cd "$(dirname "$0")/.."
phase() { echo "== $(date +%H:%M:%S) $*"; }
if [ -f "$1/CMakeCache.txt" ]; then
  phase "configure: $1 (configured before)"
else
  phase "configure: $1 (Release)"
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCHMARKS=OFF >/dev/null
fi
jobs=${QV_JOBS:-$(nproc)}
phase "build: $1, $jobs jobs"

# shellcheck source=build-progress.sh
source scripts/build-progress.sh
cmake --build "$1" -j "$jobs" 2>&1 | compact
