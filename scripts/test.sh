#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the suite, runs the fuzz targets for
# a fixed number of inputs and then every test.
#   QV_BUILD_DIR   build folder (default build)
#   QV_SKIP_FUZZ=1 leaves the fuzz targets out
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh

JOBS=$(nproc)
BUILD=${QV_BUILD_DIR:-build}
export QV_BUILD_DIR=$BUILD
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS"

if [ "${QV_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh
fi

ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 300
