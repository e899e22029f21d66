#!/usr/bin/env bash
# Configures the tests' build (sourced by scripts/test.sh and scripts/fuzz.sh):
# clang, so that the same build makes the libFuzzer targets; under the
# sanitizers unless QV_SANITIZE=OFF; in unity batches (cmake/UnityBuild.cmake);
# without the benchmarks, which scripts/bench.sh builds in its own Release
# build.
#   QV_BUILD_DIR   build folder (default build)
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
# A build made with another compiler (gcc is cmake's default) is configured
# afresh: cmake cannot switch compilers in place.
if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$BUILD/CMakeCache.txt"; then
  rm -rf "$BUILD/CMakeCache.txt" "$BUILD/CMakeFiles"
fi
echo "== $(date +%H:%M:%S) configure: $BUILD (RelWithDebInfo, clang, sanitizers ${QV_SANITIZE:-ON}, fuzz targets $fuzz, unity batches${generator:+, $generator})"
cmake -S . -B "$BUILD" ${generator:+-G "$generator"} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_SANITIZE="${QV_SANITIZE:-ON}" -DQV_FUZZ="$fuzz" -DQV_BUILD_BENCHMARKS=OFF -DQV_UNITY=ON >/dev/null
