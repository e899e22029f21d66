#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the suite, its tests and its fuzz
# targets in one build under AddressSanitizer and UndefinedBehaviorSanitizer
# (any report fails the test that made it), runs each fuzz target for a time
# budget and then every test, and a fixed set of random walks of every
# program (scripts/random-walks.sh). Then it builds the demo command's own build
# (GCC, Release, in build-demo) and runs every walk through its programs and
# the tests' build alike: their event logs must match, so that what
# families run does what the tests checked. The benchmarks are left to
# scripts/bench.sh.
#   QV_JOBS          parallel jobs (default: all cores)
#   QV_BUILD_DIR     build folder (default build)
#   QV_DEMO_BUILD_DIR  the demo command's build folder (default build-demo)
#   QV_SKIP_FUZZ=1   leaves the fuzz targets out
#   QV_SKIP_WALKS=1  leaves out the demo command's build and the walks
#   QV_SKIP_RANDOM_WALKS=1  leaves out the random walks
#   QV_SANITIZE=OFF  builds without the sanitizers (default ON)
#   QV_FUZZ_SECONDS  seconds per fuzz target (scripts/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
phase() { echo "== $(date +%H:%M:%S) $*"; }

phase "setup: Debian packages"
bash scripts/setup-debian.sh

JOBS=${QV_JOBS:-$(nproc)}
export QV_JOBS=$JOBS
BUILD=${QV_BUILD_DIR:-build}
export QV_BUILD_DIR=$BUILD
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths taken relative to the checkout, so that a fresh clone elsewhere (as
# CI makes) hits the cache another clone filled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The test programs run while they build (test discovery): the options hold
# from here on.
source tests/sanitizers/env.sh

source scripts/configure-tests.sh

phase "build: $JOBS jobs"
cmake --build "$BUILD" -j "$JOBS"

if [ "${QV_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh
else
  phase "fuzz: left out (QV_SKIP_FUZZ=1)"
fi

phase "tests: $JOBS jobs"
# Each test suite runs in one process (cmake/TestSuites.cmake); the same
# tests registered one by one for `ctest -R` by hand carry the label single.
ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 300 -LE single

if [ "${QV_SKIP_RANDOM_WALKS:-0}" != 1 ]; then
  phase "random walks: the CI set in $BUILD, $JOBS at once"
  bash scripts/random-walks.sh --build "$BUILD" --jobs "$JOBS"
fi

if [ "${QV_SKIP_WALKS:-0}" != 1 ]; then
  DEMO_BUILD=${QV_DEMO_BUILD_DIR:-build-demo}
  phase "the demo command's build: $DEMO_BUILD (GCC, Release), $JOBS jobs"
  bash scripts/build-demo.sh "$DEMO_BUILD"
  phase "walks: the demo command's build against $BUILD"
  bash scripts/compare-walks.sh "$BUILD" "$DEMO_BUILD"
fi
