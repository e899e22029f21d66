#!/usr/bin/env bash
# Builds the benchmarks in a Release build and runs them. Each reports its
# time as a ratio to a reference measured in the same run (a memcpy of the
# same bytes, mostly) beside its goal; the start benchmark reports the
# programs' start time and peak memory against absolute goals beside a
# reference program's; the idle benchmark reports the share of a core that
# programs at rest use. The run ends with which goals hold.
#   QV_JOBS              parallel build jobs (default: all cores)
#   QV_BENCH_BUILD_DIR   build folder (default build-bench)
#   QV_IDLE_SECONDS      seconds per idle case (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
phase() { echo "== $(date +%H:%M:%S) $*"; }

phase "setup: Debian packages"
bash scripts/setup-debian.sh
JOBS=${QV_JOBS:-$(nproc)}
BUILD=${QV_BENCH_BUILD_DIR:-build-bench}
phase "configure: $BUILD (Release, benchmarks)"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCHMARKS=ON -DQV_SANITIZE=OFF >/dev/null
# Every target whose name ends in _bench, as the build lists them: "... NAME"
# from the Makefiles, "NAME: phony" and the like from Ninja.
targets=$(cmake --build "$BUILD" --target help |
  sed -n -e 's/^\.\.\. \([a-z0-9_]*_bench\)$/\1/p' -e 's/^\([a-z0-9_]*_bench\): .*/\1/p' | sort -u)
[ -n "$targets" ] || { echo "scripts/bench.sh: no benchmark targets in $BUILD" >&2; exit 1; }
phase "build: $JOBS jobs"
# shellcheck source=build-progress.sh
source scripts/build-progress.sh
# shellcheck disable=SC2086
cmake --build "$BUILD" -j "$JOBS" --target $targets 2>&1 | compact

summary=()
failed=0
for t in $targets; do
  phase "bench: $t"
  log="$BUILD/$t.log"
  if [ "$t" = idle_bench ]; then
    if "$BUILD/tests/$t" --seconds="${QV_IDLE_SECONDS:-10}" | tee "$log"; then
      summary+=("holds   $(tail -1 "$log")")
    else
      summary+=("MISSES  $(tail -1 "$log")"); failed=1
    fi
    continue
  fi
  "$BUILD/tests/$t" | tee "$log"
  # A benchmark with a goal reports "ratio=R goal=G" (R at most G) or
  # "GBps=R goal_min=G" (R at least G) among its counters; an absolute goal
  # "ms=R goal=G" or "MB=R goal=G", with its reference as "reference_ms=".
  # "FAILED NAME: REASON" is a measurement that could not be made.
  while read -r line; do
    summary+=("$line")
    case "$line" in MISSES*) failed=1 ;; esac
  done < <(awk '
    # Counters print with SI suffixes: 500m is 0.5, 1.2k is 1200.
    function number(text,   value, suffix) {
      suffix = substr(text, length(text))
      value = text + 0
      if (suffix == "m") value /= 1000
      else if (suffix == "u") value /= 1000000
      else if (suffix == "k") value *= 1000
      else if (suffix == "M") value *= 1000000
      return value
    }
    /^FAILED / { print "MISSES  " substr($0, 8); next }
    /goal(_min)?=/ {
      name = $1; sub("/manual_time", "", name)
      ratio = ""; goal = ""; min = 0; reference = ""; absolute = ""
      for (i = 2; i <= NF; i++) {
        split($i, kv, "=")
        if (kv[1] == "ratio" || kv[1] == "GBps") { ratio = number(kv[2]); unit = kv[1] }
        if (kv[1] == "ms" || kv[1] == "MB") { absolute = number(kv[2]); absoluteUnit = kv[1] }
        if (kv[1] ~ /^reference_/) reference = " (reference " kv[2] ")"
        if (kv[1] == "goal") goal = number(kv[2])
        if (kv[1] == "goal_min") { goal = number(kv[2]); min = 1 }
      }
      if (ratio == "" && absolute != "") { ratio = absolute; unit = absoluteUnit }
      if (ratio == "" || goal == "") next
      ok = min ? (ratio + 0 >= goal + 0) : (ratio + 0 <= goal + 0)
      printf "%s %s %s=%s%s, goal %s %s\n", ok ? "holds  " : "MISSES ", name, unit, ratio, reference, min ? "at least" : "at most", goal
    }' "$log")
done

phase "summary"
printf '%s\n' "${summary[@]}"
exit $failed
