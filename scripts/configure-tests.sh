#!/usr/bin/env bash
# Configures the tests' build (sourced by scripts/test.sh and scripts/fuzz.sh):
# clang, so that the same build makes the libFuzzer targets; under the
# sanitizers unless QV_SANITIZE=OFF; in unity batches (cmake/UnityBuild.cmake);
# without the benchmarks, which scripts/bench.sh builds in its own Release
# build.
#   QV_BUILD_DIR   build folder (default build); one that holds a build of
#                  another compiler is refused
#   QV_SANITIZE    ON (default) or OFF
#   QV_SKIP_FUZZ   1 leaves the fuzz targets out of the build
BUILD=${QV_BUILD_DIR:-build}
fuzz=ON
if [ "${QV_SKIP_FUZZ:-0}" = 1 ]; then fuzz=OFF; fi
# Ninja when it is installed, for a new build folder; a folder configured
# before keeps its generator.
generator=
if [ -f "$BUILD/CMakeCache.txt" ]; then
  generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$BUILD/CMakeCache.txt")
elif command -v ninja >/dev/null; then
  generator=Ninja
fi
# A folder that holds a build made with another compiler (the demo
# command's GCC build, one configured with plain cmake) is left as it is:
# cmake cannot switch compilers in place, and configuring it afresh would
# throw that build away.
if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$BUILD/CMakeCache.txt"; then
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
  echo "configure: $BUILD holds a build made with ${compiler:-another compiler}, not clang: it is left as it is." \
    "Name another folder in QV_BUILD_DIR (default build), or remove $BUILD to have the test build made there." >&2
  return 1 2>/dev/null || exit 1
fi
echo "== $(date +%H:%M:%S) configure: $BUILD (RelWithDebInfo, clang, sanitizers ${QV_SANITIZE:-ON}, fuzz targets $fuzz, unity batches${generator:+, $generator})"
cmake -S . -B "$BUILD" ${generator:+-G "$generator"} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_SANITIZE="${QV_SANITIZE:-ON}" -DQV_FUZZ="$fuzz" -DQV_BUILD_BENCHMARKS=OFF -DQV_UNITY=ON >/dev/null
