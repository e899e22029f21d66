#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed number of
# inputs over a small seed corpus made here with the project's own writers.
# Any crash or sanitizer report fails the run.
#   QV_FUZZ_RUNS   inputs per target (default 20000)
#   QV_BUILD_DIR   the normal build, whose tools make the seeds (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${QV_FUZZ_RUNS:-20000}
BUILD=${QV_FUZZ_BUILD_DIR:-build-fuzz}
TOOLS=${QV_BUILD_DIR:-build}/tools

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target fuzzers

CORPUS="$BUILD/corpus"
rm -rf "$CORPUS"
mkdir -p "$CORPUS/seeds"
SEEDS="$CORPUS/seeds"
printf 'ASEQ data for the seeds, ASEQ data for the seeds, ASEQ data.' > "$SEEDS/bytes.bin"
if [ -x "$TOOLS/qvrc" ]; then
  "$TOOLS/qvrc" write "$SEEDS/named.rsc" ASEQ:1="$SEEDS/bytes.bin" WAVE:5="$SEEDS/bytes.bin" \
    "snd :3=$SEEDS/bytes.bin" TEXT:20="$SEEDS/bytes.bin" >/dev/null
  "$TOOLS/qvrc" write "$SEEDS/plain.rsc" --no-name-table --named-types --align 2 \
    COMB:7="$SEEDS/bytes.bin" >/dev/null
fi
if [ -x "$TOOLS/qvaseq" ]; then
  printf 'order big\nfps 8\nsequence\nstep 0 0 0 0\nstep 2 1 1 0\nstep 0 0 -2 0\nimage\nrow 01 . 02\nrow 03 03 03\nimage 2 1 40\n' \
    > "$CORPUS/walk.txt"
  "$TOOLS/qvaseq" write "$SEEDS/big.aseq" "$CORPUS/walk.txt" >/dev/null
  sed 's/order big/order little/' "$CORPUS/walk.txt" > "$CORPUS/walk-le.txt"
  "$TOOLS/qvaseq" write "$SEEDS/little.aseq" "$CORPUS/walk-le.txt" >/dev/null
fi
if [ -x "$TOOLS/qvnc1" ]; then
  "$TOOLS/qvnc1" pack README.md "$SEEDS/readme.nc1" >/dev/null
fi
if [ -x "$TOOLS/qvplayer" ]; then
  "$TOOLS/qvplayer" "$SEEDS/user1GP.DAT" level=1,2 'numProb[0][1]=3' 'zntAttempted[0][1]=4' >/dev/null
fi
printf 'REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Q]\r\n@="C:\\\\x\\\\"\r\n"N"="v"\r\n' > "$SEEDS/registry.reg"

if [ -x "$TOOLS/qvmps" ]; then
  printf 'yield 1\nx=[ a "b c" ]\nprocedure go p\n[\nfor i 1 3\n[\nif i=p\nbreak\nelse\nsay x.i a|2|3\n]\n]\ncall go 2\n' \
    > "$SEEDS/script.mps"
  QVMPS="$(cd "$TOOLS" && pwd)/qvmps"
  (cd "$SEEDS" && "$QVMPS" compile script.mps script.mpc >/dev/null 2>&1 || true)
fi

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
while read -r name; do
  [ -n "$name" ] || continue
  dir="$CORPUS/$name"
  mkdir -p "$dir"
  cp "$SEEDS"/* "$dir"/
  if "$BUILD/fuzz/$name" -runs="$RUNS" -max_len=8192 -timeout=20 -rss_limit_mb=4096 \
       "$dir" >"$CORPUS/$name.log" 2>&1; then
    echo "fuzz: $name $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$CORPUS/$name.log" | tail -1)"
  else
    echo "fuzz: $name FAILED"; tail -40 "$CORPUS/$name.log"; status=1
  fi
done < "$BUILD/fuzzers.txt"
exit $status
