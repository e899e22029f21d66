#!/usr/bin/env bash
# Runs every walk of demo/timelines headless through the programs of two
# builds and compares their event logs: what the demo command's GCC Release
# build does must be what the test build does, line for line, on the same
# input and virtual clock. Each walk runs through scripts/demo.sh --no-build
# with the players seed its comment names ("seed NAME"), the default
# registry, and program starts only logged (the programs' folder and a
# report's temporary file name are left out). Prints each walk whose logs
# differ, with the first differing lines; exit 1 if any. BUILD_B's tools
# make the installs and start the programs for both (only the programs
# differ, and a Release mkdemo makes an install in half the time).
#
#   scripts/compare-walks.sh BUILD_A BUILD_B [WORK]
#
#   WORK     where the installs are made (default: a new temporary folder,
#            removed when every log matched)
#   QV_JOBS  walks run at once (default: all cores)
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: scripts/compare-walks.sh BUILD_A BUILD_B [WORK]" >&2; exit 2; }
absolute() { case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$caller/$1" ;; esac; }
build_a=$(absolute "$1")
build_b=$(absolute "$2")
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

# One walk through one build: its event log in WORK/<program>-<walk>.<a|b>.
run_walk() {
  local build=$1 tag=$2 timeline=$3
  local program walk seed dir
  program=$(basename "$(dirname "$timeline")")
  walk=$(basename "$timeline" .txt)
  seed=$(grep '^#' "$timeline" | grep -o 'seed "\?[a-z0-9]*' | head -n 1 | sed 's/seed "\?//' || true)
  # The same folder for both builds: the logs name it.
  dir=$work/$program-$walk
  rm -rf "$dir"
  mkdir -p "$dir"
  local options=(--no-build --headless --starts=log --program "$program" --walk "$walk" --out "$dir/out")
  [ -n "$seed" ] && options+=(--players "$seed")
  (cd "$dir" && XDG_RUNTIME_DIR=$dir QV_DEMO_SPEECH=tone QV_DEMO_BUILD_DIR=$build \
    bash "$root/scripts/demo.sh" "${options[@]}" >"$dir/output.txt" 2>&1) || true
  if [ -f "$dir/out/events.log" ]; then
    # The build's own folder and a report's temporary file name differ
    # between the runs by design.
    sed -e "s|$build_a/|BUILD/|g" -e "s|$build_b/|BUILD/|g" -e "s|$work/build-a/|BUILD/|g" -e 's|^\([0-9]* url-open \)[^ ]*|\1FILE|' "$dir/out/events.log" \
      >"$work/$program-$walk.$tag"
  else
    { echo "no event log"; cat "$dir/output.txt"; } >"$work/$program-$walk.$tag"
  fi
  rm -rf "$dir"
}

compare_walk() {
  local timeline=$1 name
  name=$(basename "$(dirname "$timeline")")-$(basename "$timeline" .txt)
  run_walk "$work/build-a" a "$timeline"
  run_walk "$build_b" b "$timeline"
  if ! cmp -s "$work/$name.a" "$work/$name.b"; then
    echo "== $name: the event logs differ ($work/$name.a, $work/$name.b)"
    diff "$work/$name.a" "$work/$name.b" | head -n 10 || true
    return 1
  fi
}
export -f run_walk compare_walk
export root work build_a build_b

status=0
find "$root/demo/timelines" -name '*.txt' | sort |
  xargs -P "${QV_JOBS:-$(nproc)}" -I {} bash -c 'compare_walk "$1"' _ {} || status=1
if [ "$status" = 0 ]; then
  count=$(find "$root/demo/timelines" -name '*.txt' | wc -l)
  echo "compare-walks: $count walks, the same event logs"
  [ $# -eq 3 ] || rm -rf "$work"
fi
exit $status
