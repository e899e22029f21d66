#!/usr/bin/env bash
# Runs every walk of demo/timelines headless through the programs of two
# builds and compares their event logs: what the demo command's GCC Release
# build does must be what the test build does, line for line, on the same
# input and virtual clock. Each walk runs through scripts/demo.sh --no-build
# with what its comment declares (scripts/walk-options.sh: its players seed,
# host date, registry, dialog wait and exit code), and program starts only
# logged (the programs' folder and a report's temporary file name are left
# out). BUILD_B's tools make the installs and start the programs for both
# (only the programs differ, and a Release mkdemo makes an install in half
# the time).
#
# It fails closed: a walk fails when its seed does not exist, when its run
# ends in either build with a code it does not declare (0 unless it says
# "exit code N"), when either build writes no event log or one without its
# "start" and "exit" lines, when the two logs differ, or when it starts a
# program that has no walk of its name and does not declare "starts log";
# no walk at all fails too. Prints each failed walk and why; exit 1 if any.
#
#   scripts/compare-walks.sh BUILD_A BUILD_B [WORK]
#
#   WORK          where the installs are made (default: a new temporary
#                 folder, removed when every walk passed)
#   QV_JOBS       walks run at once (default: all cores)
#   QV_WALKS_DIR  the walks (default demo/timelines; for tests)
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: scripts/compare-walks.sh BUILD_A BUILD_B [WORK]" >&2; exit 2; }
absolute() { case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$caller/$1" ;; esac; }
build_a=$(absolute "$1")
build_b=$(absolute "$2")
walks=$(absolute "${QV_WALKS_DIR:-$root/demo/timelines}")
for b in "$build_a" "$build_b"; do
  [ -x "$b/tools/mkdemo" ] || { echo "scripts/compare-walks.sh: no build in $b" >&2; exit 2; }
done
if [ $# -eq 3 ]; then
  work=$(absolute "$3")
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi

# BUILD_A's programs with BUILD_B's tools.
mkdir -p "$work/build-a"
ln -sfn "$build_a/programs" "$work/build-a/programs"
ln -sfn "$build_b/tools" "$work/build-a/tools"

# One walk through one build: its event log in WORK/<program>-<walk>.<a|b>,
# the run's exit code in .<a|b>.code, demo.sh's output in .<a|b>.output.
run_walk() {
  local build=$1 tag=$2 timeline=$3
  local program walk seed date registry wait dir name status=0
  program=$(basename "$(dirname "$timeline")")
  walk=$(basename "$timeline" .txt)
  name=$program-$walk
  seed=$(walk_seed "$timeline")
  date=$(walk_date "$timeline")
  registry=$(walk_registry "$timeline")
  wait=$(walk_dialog_wait "$timeline")
  # The same folder for both builds: the logs name it.
  dir=$work/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  # The program by its path: the walks may be of programs of its own (tests).
  local options=(--no-build --headless --starts=log --program "$build/programs/$program" --walk "$walk" --out "$dir/out")
  [ -n "$seed" ] && options+=(--players "$seed")
  [ -n "$date" ] && options+=(--date "$date")
  [ -n "$registry" ] && options+=(--registry "$registry")
  # Its dialogs' wait as the host setting, and none it does not declare.
  (cd "$dir" && if [ -n "$wait" ]; then export QVHOST_DIALOG_WAIT=$wait; else unset QVHOST_DIALOG_WAIT; fi &&
    XDG_RUNTIME_DIR=$dir QV_DEMO_SPEECH=tone QV_DEMO_BUILD_DIR=$build \
    bash "$root/scripts/demo.sh" "${options[@]}" >"$work/$name.$tag.output" 2>&1) || status=$?
  echo "$status" >"$work/$name.$tag.code"
  rm -f "$work/$name.$tag"
  if [ -f "$dir/out/events.log" ]; then
    # The build's own folder and a report's temporary file name differ
    # between the runs by design.
    sed -e "s|$build_a/|BUILD/|g" -e "s|$build_b/|BUILD/|g" -e "s|$work/build-a/|BUILD/|g" -e 's|^\([0-9]* url-open \)[^ ]*|\1FILE|' "$dir/out/events.log" \
      >"$work/$name.$tag"
  fi
  rm -rf "$dir"
}

# Why one build's run of a walk fails, or nothing.
run_fault() {
  local name=$1 tag=$2 expected=$3 code
  code=$(cat "$work/$name.$tag.code")
  if [ "$code" != "$expected" ]; then
    echo "it ended with exit code $code, not $expected (its output: $work/$name.$tag.output)"
  elif [ ! -f "$work/$name.$tag" ]; then
    echo "it wrote no event log (its output: $work/$name.$tag.output)"
  elif ! grep -Eq '^[0-9]+ start ' "$work/$name.$tag" || ! grep -Eq '^[0-9]+ exit ' "$work/$name.$tag"; then
    echo "its event log has no start or no exit line ($work/$name.$tag)"
  fi
}

compare_walk() {
  local timeline=$1 name walk seed expected fault build started
  walk=$(basename "$timeline" .txt)
  name=$(basename "$(dirname "$timeline")")-$walk
  seed=$(walk_seed "$timeline")
  if [ -n "$seed" ] && [ ! -f "$root/demo/players/$seed.txt" ]; then
    echo "== $name: its seed \"$seed\" does not exist (demo/players/$seed.txt)"
    return 1
  fi
  expected=$(walk_exit_code "$timeline")
  run_walk "$work/build-a" a "$timeline"
  run_walk "$build_b" b "$timeline"
  for build in a b; do
    fault=$(run_fault "$name" "$build" "$expected")
    if [ -n "$fault" ]; then
      echo "== $name: in build $build ($( [ $build = a ] && echo "$build_a" || echo "$build_b")), $fault"
      return 1
    fi
  done
  if ! cmp -s "$work/$name.a" "$work/$name.b"; then
    echo "== $name: the event logs differ ($work/$name.a, $work/$name.b)"
    diff "$work/$name.a" "$work/$name.b" | head -n 10 || true
    return 1
  fi
  # A program it starts with no walk of its name would wait for input until
  # its time limit under the demo command: the walk must say "starts log".
  [ -z "$(walk_starts "$timeline")" ] || return 0
  for started in $(sed -n 's|^[0-9]* program-start .* -> .*/\([^/ ]*\) (not started)$|\1|p' "$work/$name.a" | sort -u); do
    if [ ! -f "$walks/$started/$walk.txt" ]; then
      echo "== $name: it starts $started, which has no walk $walk: its comment must say \"starts log\""
      return 1
    fi
  done
}
# shellcheck source=walk-options.sh
source scripts/walk-options.sh
export -f run_walk run_fault compare_walk walk_option walk_seed walk_date walk_registry walk_starts walk_exit_code \
  walk_dialog_wait
export root work build_a build_b walks

count=0
[ -d "$walks" ] && count=$(find "$walks" -name '*.txt' | wc -l)
if [ "$count" = 0 ]; then
  echo "compare-walks: no walks in $walks"
  exit 1
fi
status=0
find "$walks" -name '*.txt' | sort |
  xargs -P "${QV_JOBS:-$(nproc)}" -I {} bash -c 'compare_walk "$1"' _ {} || status=1
if [ "$status" = 0 ]; then
  echo "compare-walks: $count walks, each ended as it declares, the same event logs"
  [ $# -eq 3 ] || rm -rf "$work"
else
  echo "compare-walks: failed (the runs are in $work)"
fi
exit $status
