#!/usr/bin/env bash
# Runs each libFuzzer target of the tests' build (clang, QV_FUZZ=ON, see
# scripts/configure-tests.sh) for a fixed time over a small seed corpus made
# here with the project's own writers and the inputs found so far
# (tests/<area>/fuzz/regress/<target>/), QV_JOBS at a time, so the run's length
# grows only with the number of targets. Any crash or sanitizer report fails
# the run. Run alone, it configures and builds the targets and the seed tools
# first.
#   QV_FUZZ_SECONDS  seconds per target (default 15)
#   QV_JOBS          parallel build jobs and targets run at once (default: all cores)
#   QV_BUILD_DIR     the tests' build (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
phase() { echo "== $(date +%H:%M:%S) $*"; }

SECONDS_EACH=${QV_FUZZ_SECONDS:-15}
JOBS=${QV_JOBS:-$(nproc)}
BUILD=${QV_BUILD_DIR:-build}
TOOLS=$BUILD/tools
# The seed tools may carry the sanitizers.
source tests/sanitizers/env.sh

if ! grep -q '^QV_FUZZ:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
  QV_SKIP_FUZZ=0 source scripts/configure-tests.sh
fi
phase "fuzz build: $JOBS jobs"
cmake --build "$BUILD" -j "$JOBS" --target fuzzers qvrc qvaseq qvsmk qvsong qvnc1 qvplayer qvstudiofile qvmps

CORPUS="$BUILD/corpus"
rm -rf "$CORPUS"
mkdir -p "$CORPUS/seeds"
SEEDS="$CORPUS/seeds"
# Every target starts from every seed; a seed made for one target's format
# is also named its own here (TARGET SEED a line), so that the target's
# inputs may be as long as that seed (fuzz_one).
OWN="$CORPUS/own.txt"
: > "$OWN"
own() { echo "$1 $2" >> "$OWN"; }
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
  # Every command record the engine plays, ending as its sequences must.
  printf 'order big\nfps 2561\nslot 1 255 136 7\nsequence\nstep 0 0 -4 0\nstep 0 0 0 0\nstep 0 0 -101 3\nstep 2 1 1 0\nstep 0 0 -500 0\nstep 0 0 -2 0\nstep 0 0 -1 0\nsequence\nstep 0 0 1 0\nstep 0 0 -1 0\nimage\nrow 01 . 02 02 02 02\nrow . . 03 03 03 04\nimage 2 1 40\n' \
    > "$CORPUS/play.txt"
  "$TOOLS/qvaseq" write "$SEEDS/play.aseq" "$CORPUS/play.txt" >/dev/null
fi
if [ -x "$TOOLS/qvsmk" ] && command -v convert >/dev/null; then
  convert -size 8x8 xc:red -fill blue -draw 'rectangle 0,0 3,3' "PNG8:$SEEDS/f0.png"
  convert -size 8x8 xc:green "PNG8:$SEEDS/f1.png"
  printf 'RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x22\x56\0\0\x22\x56\0\0\1\0\x08\0data\x08\0\0\0\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0' \
    > "$SEEDS/sound.wav"
  "$TOOLS/qvsmk" write "$SEEDS/movie.smk" --audio "$SEEDS/sound.wav" "$SEEDS/f0.png" "$SEEDS/f1.png" >/dev/null
  rm -f "$SEEDS/f0.png" "$SEEDS/f1.png" "$SEEDS/sound.wav"
fi
if [ -x "$TOOLS/qvsong" ]; then
  printf 'track 600\npart 1 41\nnote 1 60 100 300\nrest 300\ncontroller 1 7 25600\nnote 1 100 90 5000\ntrack\npart 2 16384\nnote 2 36 127 10\ntrack sound 8000\ntone 440 20\n' \
    > "$SEEDS/song.txt"
  "$TOOLS/qvsong" write "$SEEDS/song.mov" "$SEEDS/song.txt" >/dev/null
  rm -f "$SEEDS/song.txt"
fi
if [ -x "$TOOLS/qvnc1" ]; then
  "$TOOLS/qvnc1" pack README.md "$SEEDS/readme.nc1" >/dev/null
  own nc1_fuzz readme.nc1
fi
if [ -x "$TOOLS/qvplayer" ]; then
  "$TOOLS/qvplayer" "$SEEDS/user1GP.DAT" level=1,2 'numProb[0][1]=3' 'zntAttempted[0][1]=4' >/dev/null
fi
if [ -x "$TOOLS/qvstudiofile" ]; then
  # A studio user file with a month page: January 2000, a sticker and a mark.
  "$TOOLS/qvstudiofile" "$SEEDS/user3.dat" 24:16=6 26:16=3 58=1 849:16=2000 853=6 857=1 861=1 865:16=16250 \
    869:16=200 873:16=150 877=1 1409:16=16701 >/dev/null
  own studiouserfile_fuzz user3.dat
fi
# A two-character bitmap font, little-endian: header, strike, locations,
# offsets and widths.
printf '\x00\x90\x00\x00\x01\x00\x03\x00\x00\x00\x00\x00\x02\x00\x02\x00\x0b\x00\x02\x00\x00\x00\x00\x00\x01\x00''\x80\x00\x40\x00''\x00\x00\x02\x00\x02\x00\x02\x00''\x00\x03\xff\x00\xff\x00\xff\x00' > "$SEEDS/font.nfnt"
# A COMB record: a hot spot and a picture with a two-sound table.
printf '\1\0\x1c\x0c\2\0\xf4\xff\x0a\0\x14\0\x6e\0\xd4\xfe\0\0\x22\x0b\x28\0\x32\0\0\0\0\0\x1e\0\2\0\x9b\x08\4\0\x9e\x08\x0b\0' > "$SEEDS/map.comb"
# A product descriptor: entries, quotes, comments, records and the end marker.
printf 'WinExeName QVPW32.exe\r\n# note\r\nKey "two words" \"q\\\\"x\" plain\r\nDS 1 1 2 3 A 5 70000 -1 2 3 4 5\r\nDS 2 1\r\n.\r\nAfter 1\r\n' > "$SEEDS/descriptor.txt"
printf 'RIFF\x2e\0\0\0WAVEfmt \x10\0\0\0\1\0\2\0\x11\x2b\0\0\x44\xac\0\0\4\0\x10\0data\x0a\0\0\0\0\x80\xff\x7f\0\0\1\0\2\0' > "$SEEDS/voice.wav"
printf 'REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Q]\r\n@="C:\\\\x\\\\"\r\n"N"="v"\r\n' > "$SEEDS/registry.reg"

if [ -x "$TOOLS/qvmps" ]; then
  printf 'yield 1\nx=[ a "b c" ]\nprocedure go p\n[\nfor i 1 3\n[\nif i=p\nbreak\nelse\nsay x.i a|2|3\n]\n]\ncall go 2\n' \
    > "$SEEDS/script.mps"
  QVMPS="$(cd "$TOOLS" && pwd)/qvmps"
  (cd "$SEEDS" && "$QVMPS" compile script.mps script.mpc >/dev/null 2>&1 || true)
fi
# The demo's scripts and the scripts and compiled files the script targets
# have found: seeds of every target, read as scripts by the script targets.
for script in demo/*/*.mps; do
  cp "$script" "$SEEDS/demo-$(basename "$(dirname "$script")")-$(basename "$script")"
done
for regress in tests/trinkets/fuzz/regress/rscript_*; do
  bash tests/fuzz_regress.sh convert "$regress" "$SEEDS"
done

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# One target over its own copy of the seeds and the inputs found so far
# (tests/fuzz_regress.sh); its log is printed when it fails. Its inputs may
# be 8192 bytes long, or as long as its longest own seed or input found,
# so that none is cut.
fuzz_one() {
  local name=$1 dir="$CORPUS/$1" found="$CORPUS/found-$1" regress seed max_len=8192 size
  mkdir -p "$dir" "$found"
  cp "$SEEDS"/* "$dir"/
  for regress in tests/*/fuzz/regress/"$name"; do
    [ -d "$regress" ] && bash tests/fuzz_regress.sh convert "$regress" "$found"
  done
  for seed in $(awk -v t="$name" -v s="$SEEDS/" '$1 == t { print s $2 }' "$OWN") "$found"/*; do
    [ -f "$seed" ] || continue
    size=$(stat -c %s "$seed")
    if [ "$size" -gt "$max_len" ]; then max_len=$size; fi
  done
  cp -r "$found"/. "$dir"/
  if "$BUILD/fuzz/$name" -max_total_time="$SECONDS_EACH" -max_len="$max_len" -timeout=20 -rss_limit_mb=4096 \
       "$dir" >"$CORPUS/$name.log" 2>&1; then
    echo "fuzz: $name (inputs up to $max_len bytes) $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$CORPUS/$name.log" | tail -1)"
  else
    printf 'fuzz: %s FAILED\n%s\n' "$name" "$(tail -40 "$CORPUS/$name.log")"
    return 1
  fi
}
export -f fuzz_one
export BUILD CORPUS SEEDS OWN SECONDS_EACH
# QV_JOBS targets at a time, each on its own core for its whole time.
phase "fuzz: $(grep -c . "$BUILD/fuzzers.txt") targets, $SECONDS_EACH s each, $JOBS at a time"
status=0
grep . "$BUILD/fuzzers.txt" | xargs -P "$JOBS" -I{} bash -c 'fuzz_one "$1"' _ {} || status=1
exit $status
