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

# The benchmarks' counters as plain numbers: 9.16733m is 0.00916733, 1.2k
# is 1200 (SI suffixes, as the benchmark library prints them); the rest of
# each line as it is.
plain() {
  awk '
    function value(text,   suffix, at) {
      suffix = substr(text, length(text))
      if (suffix ~ /[0-9.]/) return text + 0
      text = substr(text, 1, length(text) - 1) + 0
      at = index("munpf", suffix)
      if (at) return text / 10 ^ (3 * at)
      return text * 10 ^ (3 * index("kMGTP", suffix))
    }
    function written(v,   t) {
      if (v >= 1e6 || v <= -1e6) return sprintf("%.0f", v)
      t = sprintf("%.6g", v)
      if (t ~ /e/) { t = sprintf("%.12f", v); sub(/0+$/, "", t); sub(/\.$/, "", t) }
      return t
    }
    {
      out = ""; rest = $0
      while (match(rest, /[^ ]+/)) {
        out = out substr(rest, 1, RSTART - 1)
        word = substr(rest, RSTART, RLENGTH)
        rest = substr(rest, RSTART + RLENGTH)
        if (word ~ /^[A-Za-z_]+=-?[0-9.]+(e[-+]?[0-9]+)?[munpfkMGTP]?$/) {
          eq = index(word, "=")
          word = substr(word, 1, eq) written(value(substr(word, eq + 1)))
        }
        out = out word
      }
      print out rest
      fflush()
    }'
}

summary=()
failed=0
for t in $targets; do
  phase "bench: $t"
  log="$BUILD/$t.log"
  if [ "$t" = idle_bench ]; then
    if "$BUILD/tests/$t" --seconds="${QV_IDLE_SECONDS:-10}" | plain | tee "$log"; then
      summary+=("holds   $(tail -1 "$log")")
    else
      summary+=("MISSES  $(tail -1 "$log")"); failed=1
    fi
    continue
  fi
  "$BUILD/tests/$t" | plain | tee "$log"
  # A benchmark with a goal reports "ratio=R goal=G" (R at most G) or
  # "GBps=R goal_min=G" (R at least G) among its counters; an absolute goal
  # "ms=R goal=G" or "MB=R goal=G", with its reference as "reference_ms=".
  # "FAILED NAME: REASON" is a measurement that could not be made.
  while read -r line; do
    summary+=("$line")
    case "$line" in MISSES*) failed=1 ;; esac
  done < <(awk '
    /^FAILED / { print "MISSES  " substr($0, 8); next }
    /goal(_min)?=/ {
      name = $1; sub("/manual_time", "", name)
      ratio = ""; goal = ""; min = 0; reference = ""; absolute = ""
      for (i = 2; i <= NF; i++) {
        split($i, kv, "=")
        if (kv[1] == "ratio" || kv[1] == "GBps") { ratio = kv[2]; unit = kv[1] }
        if (kv[1] == "ms" || kv[1] == "MB") { absolute = kv[2]; absoluteUnit = kv[1] }
        if (kv[1] ~ /^reference_/) reference = " (reference " kv[2] ")"
        if (kv[1] == "goal") goal = kv[2]
        if (kv[1] == "goal_min") { goal = kv[2]; min = 1 }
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
