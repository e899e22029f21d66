#!/usr/bin/env bash
# Builds the benchmarks in a Release build and runs them. Each reports its
# time as a ratio to memcpy of the same bytes, measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
BUILD=${QV_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCHMARKS=ON >/dev/null
targets=$(sed -n 's/^ *add_executable(\([a-z0-9_]*_bench\).*/\1/p' tests/CMakeLists.txt)
for t in $targets; do
  cmake --build "$BUILD" -j "$(nproc)" --target "$t"
  "$BUILD/tests/$t"
done
