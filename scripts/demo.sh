#!/usr/bin/env bash
# Runs the suite on a fresh demo install: sets up the machine (espeak-ng
# included, for the demo's speech) and builds (in QV_DEMO_BUILD_DIR, default
# build-demo), generates the demo install into OUT with mkdemo (so players'
# files never carry over from a run to the next; speech by espeak-ng when it
# runs, else tones), changes to the install folder and starts the program
# under qvchain with the demo's host settings. A line starts each phase;
# the run ends with a summary: each program of the chain with its exit code,
# where the captures and the event log are. Without a display (neither
# DISPLAY nor WAYLAND_DISPLAY, or a program that says it has none) the
# headless walk runs, said in one line.
# Exit code: qvchain's.
#
#   scripts/demo.sh [--headless] [--program NAME|PATH] [--players SEED]
#                   [--walk NAME] [--registry FILE] [--date DATE]
#                   [--starts=log] [--out DIR] [--no-build]
#
#   --program    QV (default), QVPW32, Assessment, Creative, tallyport, or a
#                path to a program (for tests); another name is refused with
#                the names it takes, as is a --walk the program has no
#                timeline of (demo/timelines/<program>/), a --registry the
#                install does not hold, a --players seed demo/players lacks,
#                a --date that is no date and an --out that is neither new,
#                empty nor a demo install or that the user cannot make, list
#                or write, before anything is set up or made; so is an
#                option given without its value and one the command does
#                not have
#   --players    the seed of the install's users folder (default: the one the
#                headless walk declares, else the layout's)
#   --headless   no window: virtual clock, input from
#                OUT/timelines/<program>/<walk>.txt for each program of the
#                chain, dialog answers from the started program's
#                <walk>.answers, captures in OUT/captures/<program>
#   --walk       the timelines' name (default walk)
#   --registry   one of the install's registry files in OUT (default: the
#                one the headless walk declares, else registry-all.txt:
#                every sibling product installed, so every door leads
#                somewhere; registry.txt installs only the creative and the
#                preschool program, for the walks made with fewer products)
#   --date       the host date the programs see (YYYY-MM-DD, or
#                YYYY-MM-DDTHH:MM:SS, from 1970 to 2037; default: the one the
#                headless walk declares, else the clock's own)
#   A walk declares its seed, date, registry and starts in its comment
#   (scripts/walk-options.sh), and how long its dialogs wait ("dialog wait
#   MS", the host setting dialog-wait, for the programs of the chain).
#   --starts=log programs are not started from one another, only logged (the
#                default of a headless walk that declares "starts log": one
#                whose started program has no walk of its name)
#   --out        the demo install (default <build>/demo-run; DIR/ is DIR):
#                made afresh, so a new folder, an empty one or an earlier
#                demo install, in a folder the user can write (made when
#                missing). A run holds the lock file beside it (.NAME.lock
#                for NAME) from before anything is set up or made until its
#                programs have ended; a run that finds it held (an earlier
#                run sets up, makes or plays in that install) refuses,
#                naming that run and what it does: exit code 2
#   One build of the build folder at a time: a run that comes while another
#   sets up or builds it waits for that run, saying so, whatever its --out.
#   Ctrl+C or a hang-up ends a run with its summary (exit code 130, 129).
#   The speech espeak-ng made is kept in <build>/speech-cache.
#   --no-build   no setup and no build: the build must exist (without it,
#                exit code 127 and the advice to build first, before the
#                display is looked at)
#   The event log is OUT/events.log, in a window too.
#   QV_JOBS      parallel build jobs (default: all cores)
#   QV_DEMO_SPEECH  what speaks the speech lines: auto (default), espeak or
#                   tone (the tests use tone: espeak-ng's speech costs minutes
#                   on each fresh install)
set -euo pipefail
caller=$PWD
started=$(date +%H:%M:%S)
# For running again headless when the program says it has no display.
given=("$@")
cd "$(dirname "$0")/.."
root=$PWD

absolute() { case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$caller/$1" ;; esac; }
print_usage() {
  echo "usage: scripts/demo.sh [--headless] [--program NAME|PATH] [--players SEED] [--walk NAME]" >&2
  echo "                       [--registry FILE] [--date DATE] [--starts=log] [--out DIR] [--no-build]" >&2
}
phase() { echo "== $(date +%H:%M:%S) $*"; }
# A command line the command does not take: said with what it takes, the
# usage and the summary, before anything is set up.
refuse() {
  echo "scripts/demo.sh: $1" >&2
  print_usage
  phase "summary: exit code 2"
  echo "  no program ran: the command line was wrong"
  exit 2
}
# The words of a list, joined by ", ".
joined() {
  local text
  # shellcheck disable=SC2086
  text=$(printf '%s\n' $1 | paste -sd,)
  echo "${text//,/, }"
}
# The names of a folder's .txt files, in one order whatever the locale.
names_in() { for f in "$1"/*.txt; do [ ! -e "$f" ] || basename "$f" .txt; done | LC_ALL=C sort; }

# The names a value of --program, --registry and --players may be: the
# suite's programs, the registry files the install holds (registry.txt and
# those the layout names) and the seeds of demo/players.
program_names="QV, QVPW32, Assessment, Creative, tallyport"
registries=$( (echo registry.txt; awk '$1 == "registry" && $2 ~ /\.txt$/ { print $2 }' demo/layout.txt) | LC_ALL=C sort -u)
seeds=$(names_in demo/players)
dates="a day YYYY-MM-DD (or YYYY-MM-DDTHH:MM:SS) from 1970 to 2037"
# An option that takes a value, given without one (last on the line, empty,
# or followed by another option): said with what it takes.
value_of() {
  if [ $# -lt 2 ] || [ -z "$2" ] || [[ "$2" == --* ]]; then
    case "$1" in
      --program) refuse "--program needs a value: it takes $program_names (or a path)" ;;
      --players) refuse "--players needs a value: it takes $(joined "$seeds")" ;;
      --walk) refuse "--walk needs a value: the name of one of the program's walks (demo/timelines/PROGRAM/)" ;;
      --registry) refuse "--registry needs a value: it takes $(joined "$registries")" ;;
      --date) refuse "--date needs a value: it takes $dates" ;;
      --out) refuse "--out needs a value: the folder of the demo install" ;;
    esac
  fi
}

# A date the programs take (the host setting date): YYYY-MM-DD or
# YYYY-MM-DDTHH:MM:SS, a day of the calendar from 1970 to 2037.
is_date() {
  [[ "$1" =~ ^([0-9]{4})-[0-9]{2}-[0-9]{2}(T([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9])?$ ]] &&
    ((10#${BASH_REMATCH[1]} >= 1970 && 10#${BASH_REMATCH[1]} <= 2037)) &&
    [ "$(date -u -d "${1:0:10}" +%F 2>/dev/null)" = "${1:0:10}" ]
}

# The run that uses a demo install holds the lock file beside it (flock),
# from before anything is set up or made until its programs have ended: a
# lock inside the install would go with the install mkdemo replaces. The
# file names the run and what it does: "PID PROGRAM HH:MM:SS STEP", STEP
# being setup, build (or waiting for another run's), install or play.
# An install an earlier run still makes or plays in is never replaced under
# it: said with that run, what it does and how to end it, and the summary.
in_use() {
  local pid holder_program holder_started step who="an earlier run of the demo command"
  local advice="play in that run, or end it (close its program, or Ctrl+C in its terminal)"
  read -r pid holder_program holder_started step <<<"$1" || true
  if [ -n "$holder_started" ]; then
    who="the demo command's run of $holder_program started at $holder_started"
    if kill -0 "$pid" 2>/dev/null; then
      who="$who (process $pid)"
      case "$step" in
        check) who="$who, which is starting" ;;
        setup) who="$who, which is setting up the machine" ;;
        wait) who="$who, which waits for another run's build" ;;
        build) who="$who, which is building" ;;
        install) who="$who, which is making its install" ;;
      esac
      case "$step" in
        check | setup | wait | build | install)
          advice="wait for it to start its program and play in that run, or end it (Ctrl+C in its terminal)" ;;
      esac
    else
      # Ended while what it started goes on (its shell killed with kill -9):
      # that is out of reach of its terminal's Ctrl+C now.
      case "$step" in
        install)
          who="what $who left running when it ended (its install being made)"
          advice="wait for its install to be made," ;;
        play)
          who="what $who left running when it ended (its programs)"
          advice="close its programs," ;;
        *)
          who="what $who left running when it ended (its install being made, or its programs)"
          advice="close its programs, or wait for its install to be made," ;;
      esac
    fi
  fi
  echo "scripts/demo.sh: the demo install $out is in use by $who: $advice" \
    "and run the command again, or give another --out" >&2
  phase "summary: exit code 2"
  echo "  no program ran: $out is in use by an earlier run"
  exit 2
}
# What the run does, for a run its lock turns away.
doing() {
  step=$1
  [ -z "${lock:-}" ] || printf '%s %s %s %s\n' "$$" "$name" "$started" "$step" >"/proc/self/fd/$lock"
}
# Takes the install's lock, making the folder it goes in (the --out it
# takes was checked before): a run that holds it already is said.
take_install() {
  local where why
  where=$(dirname "$out")
  lockfile=$where/.$(basename "$out").lock
  if ! why=$(mkdir -p -- "$where" 2>&1); then
    refuse "--out $out cannot be made: ${why##*: }: $takes, where you can write"
  elif [ -L "$lockfile" ] || { [ -e "$lockfile" ] && [ ! -f "$lockfile" ]; }; then
    refuse "--out $out cannot be locked: $lockfile is not a file"
  elif ! { exec {lock}<>"$lockfile"; } 2>/dev/null; then
    why=$( (: <>"$lockfile") 2>&1) || true
    unset lock
    refuse "--out $out cannot be locked: ${why##*: }: $takes, where you can write"
  fi
  # Opened without emptying it: the holder's line stays for the refusal.
  flock -n "$lock" || in_use "$(head -n 1 "$lockfile")"
  doing "$step"
}

# One build of the build folder at a time, whatever --out each run has: a
# run that builds holds BUILD/.demo-build.lock (flock) through the setup and
# the build, its line naming it as the install's lock file does. Another
# run waits for it, saying so, and then builds what is left; a run with
# --no-build waits for it before it takes the build. The build's commands
# hold it too, so a build whose command was killed is waited for as well.
build_lockfile() { printf '%s\n' "$BUILD/.demo-build.lock"; }
wait_for_build() {
  local how=$1 then=$2 pid holder_program holder_started holder_step what
  flock -n "$how" "$build_lock" && return 0
  read -r pid holder_program holder_started holder_step <"$(build_lockfile)" || true
  what="another run of the demo command builds the build $BUILD"
  if [ -n "$holder_started" ]; then
    what="the demo command's run of $holder_program started at $holder_started"
    if ! kill -0 "$pid" 2>/dev/null; then
      what="the build $BUILD is being built by what $what left running when it ended"
    elif [ "$holder_step" = setup ]; then
      what="$what (process $pid) sets up the machine for the build $BUILD"
    else
      what="$what (process $pid) builds the build $BUILD"
    fi
  fi
  doing wait
  echo "demo: $what: this run waits for it to end, then $then (Ctrl+C ends the wait)"
  flock "$how" "$build_lock"
  echo "demo: the build $BUILD is free: this run goes on"
}

# Ctrl+C or a hang-up ends the run with its summary: what ran, what was
# kept. During the play the chain's programs end and the summary follows
# as it does after any end: Ctrl+C and the terminal's hang-up reach qvchain
# as they reach this process, and a hang-up sent to this process alone is
# passed on to it.
# shellcheck disable=SC2317 # run by the traps below
interrupted() {
  set +e
  local code=130 how="Ctrl+C"
  [ "$1" = INT ] || { code=129 how="a hang-up"; }
  if [ "$step" = play ]; then
    trapped=1
    if [ "$1" = HUP ]; then
      hung_up=1
      [ -z "$chain_pid" ] || kill -HUP "$chain_pid" 2>/dev/null
    fi
    return 0
  fi
  trap - INT HUP
  phase "summary: exit code $code"
  case "$step" in
    check) echo "  no program ran: the run was ended ($how) before anything was set up" ;;
    wait) echo "  no program ran: the run was ended ($how) while it waited for the build $BUILD" ;;
    setup) echo "  no program ran: the setup was ended ($how); the next run sets up what is missing" ;;
    build) echo "  no program ran: the build was ended ($how); what it built is kept, and the next run builds the rest" ;;
    install)
      echo "  no program ran: the install was not made ($how); the speech lines made so far are kept in" \
        "$BUILD/speech-cache, and the next run makes the rest" ;;
  esac
  exit "$code"
}
step=check hung_up=0 chain_pid="" trapped=0
trap 'interrupted INT' INT
trap 'interrupted HUP' HUP

headless=0 program=QV players="" walk=walk registry="" date="" starts="" dialog_wait="" out="" build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) headless=1 ;;
    --program) value_of "$@"; program=$2; shift ;;
    --players) value_of "$@"; players=$2; shift ;;
    --walk) value_of "$@"; walk=$2; shift ;;
    --registry) value_of "$@"; registry=$2; shift ;;
    --date) value_of "$@"; date=$2; shift ;;
    --starts=log) starts=log ;;
    --out) value_of "$@"; out=$(absolute "$2"); shift ;;
    --no-build) build=0 ;;
    *) refuse "no option $1: the command takes the options below" ;;
  esac
  shift
done
speech=${QV_DEMO_SPEECH:-auto}
case "$speech" in auto | espeak | tone) ;; *) echo "scripts/demo.sh: QV_DEMO_SPEECH is auto, espeak or tone" >&2; exit 2 ;; esac

case "${QV_DEMO_BUILD_DIR:-build-demo}" in /*) BUILD=$QV_DEMO_BUILD_DIR ;; *) BUILD=$root/${QV_DEMO_BUILD_DIR:-build-demo} ;; esac
out=${out:-$BUILD/demo-run}
# One name for the folder: without "." and ".." and trailing slashes (as a
# terminal's Tab completion writes a folder), a link not followed.
out=$(realpath -ms -- "$out")
case "$program" in
  */*) executable=$(absolute "$program") ;;
  QV | QVPW32 | Assessment | Creative | tallyport) executable=$BUILD/programs/$program ;;
  *) refuse "no program $program: --program takes $program_names (or a path)" ;;
esac
name=$(basename "$executable")
# A program of the suite plays only the walks it has.
walks=$root/demo/timelines/$name
if [ -d "$walks" ] && { [[ "$walk" == */* ]] || [ ! -f "$walks/$walk.txt" ]; }; then
  refuse "no walk $walk for $name: its walks are $(joined "$(names_in "$walks")")"
fi
# Only a registry file the install holds.
if [ -n "$registry" ] && ! grep -qxF -- "$registry" <<<"$registries"; then
  refuse "no registry file $registry in the install: --registry takes $(joined "$registries")"
fi
# Only a seed of demo/players.
if [ -n "$players" ] && ! grep -qxF -- "$players" <<<"$seeds"; then
  refuse "no seed $players in demo/players: --players takes $(joined "$seeds")"
fi
# Only a date the programs take.
if [ -n "$date" ] && ! is_date "$date"; then
  refuse "no date $date: --date takes $dates"
fi
# Only a folder the install may take: mkdemo replaces a folder only when it
# is empty or an earlier demo install (its manifest), and makes it in the
# first folder above it that is there. Said before anything is made, so
# that a refused --out leaves nothing behind.
takes="--out takes a new or an empty folder, or an earlier demo install"
above=$(dirname "$out")
while [ ! -e "$above" ] && [ ! -L "$above" ]; do above=$(dirname "$above"); done
if [ -L "$out" ]; then
  refuse "--out $out is a link: $takes"
elif [ -e "$out" ] && [ ! -d "$out" ]; then
  refuse "--out $out is not a folder: $takes"
elif [ ! -d "$above" ]; then
  refuse "--out $out cannot be made: $above is not a folder: $takes"
elif [ ! -w "$above" ] || [ ! -x "$above" ]; then
  what=made
  [ ! -e "$out" ] || what=written
  refuse "--out $out cannot be $what: Permission denied: $takes, where you can write"
elif [ -d "$out" ]; then
  if ! why=$(ls -A -- "$out" 2>&1 >/dev/null); then
    refuse "--out $out cannot be listed: ${why##*: }: $takes, one you can list and write"
  elif [ ! -w "$out" ] || [ ! -x "$out" ]; then
    refuse "--out $out cannot be written: Permission denied: $takes, one you can list and write"
  elif [ -n "$(ls -A -- "$out")" ] && [ "$(head -c 7 "$out/manifest.tsv" 2>/dev/null)" != "#mkdemo" ]; then
    refuse "--out $out is neither empty nor a demo install: $takes"
  fi
fi
take_install
# A run that does not build takes the build only once no run builds it.
if [ "$build" = 0 ] && [ -f "$(build_lockfile)" ] && exec {build_lock}<"$(build_lockfile)"; then
  wait_for_build -s "makes its install"
  exec {build_lock}>&-
fi

if [ "$build" = 0 ] && { [ ! -x "$BUILD/tools/mkdemo" ] || [ ! -x "$BUILD/tools/qvchain" ] ||
  { [ "$program" = "$name" ] && [ ! -x "$executable" ]; }; }; then
  # Nothing to run: said once, in the summary, with qvchain's code for a
  # missing program.
  missing="nothing is built"
  [ -x "$BUILD/tools/mkdemo" ] && [ -x "$BUILD/tools/qvchain" ] && missing="$name is not built"
  phase "summary: exit code 127"
  echo "  no program ran: $missing in $BUILD; build it first: run the command without --no-build"
  exit 127
fi

if [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the headless walk runs instead"
  headless=1
fi
# A walk's own seed, date, registry and starts (scripts/walk-options.sh),
# unless given, and its dialogs' wait.
timeline=$walks/$walk.txt
if [ "$headless" = 1 ] && [ -f "$timeline" ]; then
  # shellcheck source=walk-options.sh
  source scripts/walk-options.sh
  [ -n "$players" ] || players=$(walk_seed "$timeline")
  [ -n "$date" ] || date=$(walk_date "$timeline")
  [ -n "$registry" ] || registry=$(walk_registry "$timeline")
  [ -n "$starts" ] || starts=$(walk_starts "$timeline")
  dialog_wait=$(walk_dialog_wait "$timeline")
fi
registry=${registry:-registry-all.txt}

if [ "$build" = 1 ]; then
  mkdir -p -- "$BUILD"
  exec {build_lock}<>"$(build_lockfile)"
  wait_for_build -x "builds what is left"
  printf '%s %s %s setup\n' "$$" "$name" "$started" >"/proc/self/fd/$build_lock"
  doing setup
  phase "setup: Debian packages"
  setup=0
  # The locks are the run's: a service the packages start keeps none.
  bash scripts/setup-debian.sh --demo {lock}>&- {build_lock}>&- || setup=$?
  if [ "$setup" != 0 ]; then
    phase "summary: exit code $setup"
    echo "  no program ran: the setup could not install the packages"
    exit "$setup"
  fi
  printf '%s %s %s build\n' "$$" "$name" "$started" >"/proc/self/fd/$build_lock"
  doing build
  bash scripts/build-demo.sh "$BUILD" {lock}>&-
  exec {build_lock}>&-
fi

# mkdemo, qvchain and the program it starts hold the lock too, so that it
# stays held while they end after a hang-up or a kill of this shell.
doing install
phase "demo install: $out (speech: $speech${players:+, players: $players})"
seed=()
[ -n "$players" ] && seed=(--players "$players")
"$BUILD/tools/mkdemo" demo "$out" --programs "$BUILD/programs" --speech="$speech" \
  --speech-cache "$BUILD/speech-cache" "${seed[@]}"

work=$out/c/install
[ "$name" = tallyport ] && work=$work/reporter

# shellcheck source=/dev/null
source "$out/demo.env"
[ -n "$starts" ] && export QVHOST_STARTS=$starts
[ -n "$date" ] && export QVHOST_DATE=$date
export QVHOST_REGISTRY=$out/$registry
# The event log stays in its file, in a window too: what the programs did,
# a browser's own words among them.
events=$out/events.log
export QVHOST_EVENT_LOG=$events
how="in a window"
if [ "$headless" = 1 ]; then
  how="headless, walk $walk"
  export QVHOST_DISPLAY=headless QVHOST_CLOCK=virtual
  export QVHOST_TIMELINE="$out/timelines/%p/$walk.txt"
  export QVHOST_CAPTURE_DIR="$out/captures/%p"
  mkdir -p "$out/captures"
  answers=$out/timelines/$name/$walk.answers
  [ -f "$answers" ] && export QVHOST_DIALOG_ANSWERS="$(head -n 1 "$answers")"
  [ -n "$dialog_wait" ] && export QVHOST_DIALOG_WAIT=$dialog_wait
fi
[ "$starts" = log ] && how="$how, program starts only logged"

doing play
phase "run: $name ($how)"
# qvchain's "exit PID NAME CODE" lines make the summary; anything else the
# programs print on their standard output follows the run. qvchain ends with
# the chain's programs (a browser left open runs on by itself), and so the
# summary follows their end. A program without a display names this
# command's --headless. It runs in the background so that a hang-up met
# while it runs is passed on at once (a trap waits for a command in the
# foreground); the terminal stays its input, and a wait a signal cut short
# is waited again.
chain=$out/chain.txt
(cd "$work" && QV_DEMO_COMMAND=1 exec "$BUILD/tools/qvchain" -- "$executable") >"$chain" <&0 &
chain_pid=$!
[ "$hung_up" = 0 ] || kill -HUP "$chain_pid" 2>/dev/null || true
while :; do
  trapped=0 status=0
  wait "$chain_pid" || status=$?
  [ "$trapped" = 1 ] || break
done
# What follows only reports: a terminal that hung up takes no more lines,
# and the chain's code stays the command's.
set +e
grep -Ev '^exit [0-9]+ .+ -?[0-9]+$' "$chain"

# A program that says it has no display (exit 3, display-error in the event
# log: a DISPLAY no server answers at) gets the headless walk, as no display
# set at all does; the program's own line said why, so this one only says
# what follows.
if [ "$headless" = 0 ] && [ "$status" = 3 ] && grep -q '^[0-9]* display-error ' "$events"; then
  echo "demo: the headless walk runs instead"
  cd "$caller"
  exec {lock}>&-
  exec bash "$root/scripts/demo.sh" "${given[@]}" --headless --no-build
fi

# A program that finds a copy of itself already running for this user (an
# earlier run, the own-CD launcher in another terminal) gives up at once
# with 0, leaving "instance-exists PID" in the event log after its "start"
# line. For each start in order: the program's name (cut to qvchain's 15
# characters), then the running copy's process id, "?" when its lock file
# named none, or "-" when the program ran.
copies=$(awk '
  $2 == "start" { n++; name[n] = substr($3, 1, 15); running[n] = "-"; next }
  $2 == "instance-exists" && n { running[n] = NF >= 3 ? $3 : "?" }
  END { for (i = 1; i <= n; i++) print name[i], running[i] }' "$events" 2>/dev/null || true)
phase "summary: exit code $status"
ended=0
declare -A ends=()
while read -r _ _ program_name code; do
  # A program's ends come in the order of its starts.
  ends[$program_name]=$((${ends[$program_name]:-0} + 1))
  running=$(awk -v name="$program_name" -v k="${ends[$program_name]}" '$1 == name && ++i == k { print $2 }' <<<"$copies")
  if [ "$code" != 0 ] || [ -z "$running" ] || [ "$running" = - ]; then
    echo "  $program_name ended with exit code $code"
  else
    process=""
    [ "$running" = "?" ] || process=" (process $running)"
    echo "  $program_name did not start: another copy of it is already running$process;" \
      "play in that one, or end it and run the command again"
  fi
  ended=1
done < <(grep -E '^exit [0-9]+ .+ -?[0-9]+$' "$chain" || true)
[ "$ended" = 1 ] || echo "  no program ran"
[ "$headless" = 1 ] && echo "  captures: $out/captures (a folder per program)"
echo "  event log: $events"
exit "$status"
