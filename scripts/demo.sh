#!/usr/bin/env bash
# Runs the suite on a fresh demo install: sets up the machine (espeak-ng
# included, for the demo's speech) and builds (in QV_DEMO_BUILD_DIR, default
# build-demo), generates the demo install into OUT with mkdemo (so players'
# files never carry over from a run to the next; speech by espeak-ng when it
# runs, else tones), changes to the install folder and starts the program
# under qvchain with the demo's host settings. Exit code: qvchain's.
#
#   scripts/demo.sh [--headless] [--program NAME|PATH] [--players SEED]
#                   [--walk NAME] [--registry FILE] [--starts=log] [--out DIR]
#                   [--no-build]
#
#   --program    QV (default), QVPW32, Assessment, Creative, tallyport, or a
#                path to a program (for tests)
#   --players    the seed of the install's users folder (default: the layout's)
#   --headless   no window: virtual clock, input from
#                OUT/timelines/<program>/<walk>.txt for each program of the
#                chain, dialog answers from the started program's
#                <walk>.answers, captures in OUT/captures/<program>, the event
#                log in OUT/events.log, printed at the end
#   --walk       the timelines' name (default walk)
#   --registry   one of the install's registry files in OUT (default
#                registry-all.txt: every sibling product installed, so every
#                door leads somewhere; registry.txt installs only the
#                creative and the preschool program, for the walks made
#                with fewer products)
#   --starts=log programs are not started from one another, only logged
#   --out        the demo install (default <build>/demo-run)
#   --no-build   no setup and no build: the build must exist
#   QV_JOBS      parallel build jobs (default: all cores)
#   QV_DEMO_SPEECH  what speaks the speech lines: auto (default), espeak or
#                   tone (the tests use tone: espeak-ng's speech costs minutes
#                   on each fresh install)
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD

absolute() { case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$caller/$1" ;; esac; }
usage() {
  echo "usage: scripts/demo.sh [--headless] [--program NAME|PATH] [--players SEED] [--walk NAME]" >&2
  echo "                       [--registry FILE] [--starts=log] [--out DIR] [--no-build]" >&2
  exit 2
}

headless=0 program=QV players="" walk=walk registry=registry-all.txt starts="" out="" build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) headless=1 ;;
    --program) [ $# -ge 2 ] || usage; program=$2; shift ;;
    --players) [ $# -ge 2 ] || usage; players=$2; shift ;;
    --walk) [ $# -ge 2 ] || usage; walk=$2; shift ;;
    --registry) [ $# -ge 2 ] || usage; registry=$2; shift ;;
    --starts=log) starts=log ;;
    --out) [ $# -ge 2 ] || usage; out=$(absolute "$2"); shift ;;
    --no-build) build=0 ;;
    *) usage ;;
  esac
  shift
done
speech=${QV_DEMO_SPEECH:-auto}
case "$speech" in auto | espeak | tone) ;; *) echo "scripts/demo.sh: QV_DEMO_SPEECH is auto, espeak or tone" >&2; exit 2 ;; esac

case "${QV_DEMO_BUILD_DIR:-build-demo}" in /*) BUILD=$QV_DEMO_BUILD_DIR ;; *) BUILD=$root/${QV_DEMO_BUILD_DIR:-build-demo} ;; esac
if [ "$build" = 1 ]; then
  bash scripts/setup-debian.sh --demo
  bash scripts/build-demo.sh "$BUILD"
fi

out=${out:-$BUILD/demo-run}
seed=()
[ -n "$players" ] && seed=(--players "$players")
"$BUILD/tools/mkdemo" demo "$out" --programs "$BUILD/programs" --speech="$speech" "${seed[@]}"

case "$program" in
  */*) executable=$(absolute "$program") ;;
  *) executable=$BUILD/programs/$program ;;
esac
name=$(basename "$executable")
work=$out/c/install
[ "$name" = tallyport ] && work=$work/reporter

# shellcheck source=/dev/null
source "$out/demo.env"
[ -n "$starts" ] && export QVHOST_STARTS=$starts
# Only a registry file the install itself holds.
case "$registry" in */* | .* | '') usage ;; esac
[ -f "$out/$registry" ] || { echo "scripts/demo.sh: no registry file $registry in $out" >&2; exit 2; }
export QVHOST_REGISTRY=$out/$registry
if [ "$headless" = 1 ]; then
  export QVHOST_DISPLAY=headless QVHOST_CLOCK=virtual
  export QVHOST_TIMELINE="$out/timelines/%p/$walk.txt"
  export QVHOST_CAPTURE_DIR="$out/captures/%p"
  export QVHOST_EVENT_LOG="$out/events.log"
  mkdir -p "$out/captures"
  answers=$out/timelines/$name/$walk.answers
  [ -f "$answers" ] && export QVHOST_DIALOG_ANSWERS="$(head -n 1 "$answers")"
fi

status=0
(cd "$work" && exec "$BUILD/tools/qvchain" -- "$executable") || status=$?
if [ "$headless" = 1 ] && [ -f "$out/events.log" ]; then
  cat "$out/events.log"
fi
exit $status
