#!/usr/bin/env bash
# Runs random walks of the suite's programs: for each program and number,
# tools/qvrandwalk makes the timeline, which runs headless on the virtual
# clock on a fresh demo install of the players seed it declares (its users
# folder copied from the build's demo install, the CD shared read-only),
# in the build's programs (the test build: the sanitizers), program starts
# only logged. A run is fine when its program ended with 0 (or with 255 after
# a product's "insert the CD" dialog, which the demo lacks), wrote no
# sanitizer report, ended within 60 s of its timeline's last step and the
# wall-clock bound, and left the players' files listing (tools/qvusers) every
# child it found, none numbered twice, and every file of the users folder it
# found (a child the launcher removed after Ctrl+R aside). Prints each
# failing run as it ends and a table per program; a failing run's folder
# (its timeline, event log, standard error, the lists of players) is kept.
# Exit code 1 when a run failed, 2 for a wrong command line.
#
#   scripts/random-walks.sh [--build DIR] [--programs LIST] [--seeds N|FROM-TO]
#                           [--players SEED] [--jobs N] [--out DIR] [--timeout S]
#   scripts/random-walks.sh --replay TIMELINE --program NAME [--players SEED]
#                           [--build DIR] [--out DIR] [--timeout S]
#
#   --build     the build whose programs and tools run (default QV_BUILD_DIR,
#               else build, in the checkout)
#   --programs  a comma-separated list of QV, QVPW32, Assessment, Creative,
#               tallyport (default all five)
#   --seeds     the walks' numbers for every program (default the CI set:
#               the numbers below for each program)
#   --players   the players seed of every run, in place of the walk's
#   --jobs      runs at once (default QV_JOBS, else all cores)
#   --out       the runs' folder (default a new temporary folder, removed when
#               every run was fine); fine runs leave nothing there
#   --timeout   wall-clock seconds a run may take (default 300)
#   --replay    runs one timeline (a failing run's, or one cut down from it)
#               on PROGRAM and keeps its folder
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD

# The CI set: a fixed set of numbers per program, about 2 minutes on 2 cores
# in the test build (docs/random-walks.md).
declare -A ci_seeds=([QV]=1-14 [QVPW32]=1-22 [Assessment]=1-12 [Creative]=1-24 [tallyport]=1-8)
all_programs="QV QVPW32 Assessment Creative tallyport"

usage() {
  echo "usage: scripts/random-walks.sh [--build DIR] [--programs LIST] [--seeds N|FROM-TO] [--players SEED]" >&2
  echo "                               [--jobs N] [--out DIR] [--timeout S]" >&2
  echo "       scripts/random-walks.sh --replay TIMELINE --program NAME [--players SEED] [--build DIR]" >&2
  echo "                               [--out DIR] [--timeout S]" >&2
  exit 2
}
wrong() {
  echo "scripts/random-walks.sh: $1" >&2
  usage
}
absolute() { case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$caller/$1" ;; esac; }
value() { [ $# -ge 2 ] && [ -n "$2" ] && [[ "$2" != --* ]] || wrong "$1 needs a value"; }

build="" programs=$all_programs seeds="" players="" jobs=${QV_JOBS:-$(nproc)}
out="" timeout=300 replay="" program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) value "$@"; build=$2; shift ;;
    --programs) value "$@"; programs=${2//,/ }; shift ;;
    --seeds) value "$@"; seeds=$2; shift ;;
    --players) value "$@"; players=$2; shift ;;
    --jobs) value "$@"; jobs=$2; shift ;;
    --out) value "$@"; out=$(absolute "$2"); shift ;;
    --timeout) value "$@"; timeout=$2; shift ;;
    --replay) value "$@"; replay=$(absolute "$2"); shift ;;
    --program) value "$@"; program=$2; shift ;;
    *) wrong "no option $1" ;;
  esac
  shift
done
if [ -n "$build" ]; then
  build=$(absolute "$build")
else
  case "${QV_BUILD_DIR:-build}" in /*) build=$QV_BUILD_DIR ;; *) build=$root/${QV_BUILD_DIR:-build} ;; esac
fi
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || wrong "--jobs takes a number of runs"
[[ "$timeout" =~ ^[1-9][0-9]*$ ]] || wrong "--timeout takes seconds"
if [ -n "$seeds" ] && { ! [[ "$seeds" =~ ^[0-9]+(-[0-9]+)?$ ]] || ((10#${seeds%-*} > 10#${seeds#*-})); }; then
  wrong "--seeds takes a number or FROM-TO, FROM not above TO"
fi
for tool in qvchain qvusers qvrandwalk; do
  [ -x "$build/tools/$tool" ] || wrong "no $tool in $build/tools: build the test build first"
done
[ -f "$build/demo/manifest.tsv" ] || wrong "no demo install in $build/demo: build the target demo first"
if [ -n "$replay" ]; then
  [ -f "$replay" ] || wrong "no timeline $replay"
  [ -n "$program" ] || wrong "--replay needs --program"
  programs=$program
elif [ -n "$program" ]; then
  wrong "--program goes with --replay (--programs chooses the programs of a sweep)"
fi
for p in $programs; do
  [ -x "$build/programs/$p" ] || wrong "no program $p in $build/programs"
done
if [ -n "$players" ] && [ ! -d "$build/demo/seeds/$players/users" ]; then
  wrong "no players seed $players in $build/demo/seeds"
fi

if [ -n "$out" ]; then
  mkdir -p "$out"
  work=$out
else
  work=$(mktemp -d)
fi
# The sanitizers' options, unless the caller set their own.
# shellcheck source=../tests/sanitizers/env.sh
source tests/sanitizers/env.sh
# shellcheck source=walk-options.sh
source scripts/walk-options.sh

# The demo's CD, once for all runs, its files read-only as a CD's are (its
# folders not, so that anyone can remove the runs' folder).
cd_folder=$work/.cd
if [ ! -d "$cd_folder" ]; then
  rm -rf "$cd_folder.new"
  cp -a "$build/demo/e" "$cd_folder.new"
  find "$cd_folder.new" -type f -exec chmod a-w {} +
  mv "$cd_folder.new" "$cd_folder"
fi

# The players list of an install: "N NAME BIRTHDAY" lines, or the tool's
# complaint and its exit code in FILE.error.
roster() {
  local install=$1 file=$2 code=0
  "$build/tools/qvusers" --host-drive-c="$install/c" "$install/c/install" list >"$file" 2>"$file.error" || code=$?
  echo "$code" >>"$file.error"
  return "$code"
}

# Kills what a run left behind when the wall-clock bound ended it (qvchain
# itself waits for every program of its chain): the processes whose folder
# lies in the run's folder, by their ids.
kill_leftovers() {
  local dir=$1 pid
  for pid in $(find /proc -mindepth 2 -maxdepth 2 -name cwd \( -lname "$dir" -o -lname "$dir/*" \) 2>/dev/null |
    cut -d / -f 3); do
    kill -KILL "$pid" 2>/dev/null || true
  done
}

# What went wrong in a run, a line per fault (nothing when it was fine):
# "report ...", "hang ...", "exit ...", "roster ...".
faults() {
  local dir=$1 program=$2 code=$3 bound=$4 line
  line=$(grep -m 1 -E 'ERROR: [A-Za-z]+Sanitizer|runtime error:|WARNING: [A-Za-z]+Sanitizer' "$dir/stderr.txt" || true)
  if [ -n "$line" ]; then
    echo "report $line"
  elif [ "$code" = 86 ]; then
    echo "report exit code 86 without a report on standard error"
  fi
  if [ "$bound" = 1 ]; then
    echo "hang it did not end within $timeout s of the wall clock (ended by the bound, exit code $code)"
  elif [ "$code" = 124 ] && grep -q '^[0-9]* time-limit ' "$dir/events.log" 2>/dev/null; then
    echo "hang it did not end within 60 s of its timeline's last step (time limit, exit code 124)"
  elif [ "$code" = 255 ] && grep -Eq '^[0-9]+ dialog 500[0-3] ' "$dir/events.log" 2>/dev/null; then
    : # a product's CD asked for and given up: the demo lacks it
  elif [ "$code" != 0 ] && [ "$code" != 86 ]; then
    local dialogs
    dialogs=$(sed -n 's/^[0-9]* dialog \([0-9]*\) .*/\1/p' "$dir/events.log" 2>/dev/null | sort -u | paste -sd, || true)
    echo "exit it ended with exit code $code${dialogs:+ (dialogs $dialogs)}"
  fi
  # A report or a hang says why the log ends early.
  if [ -z "$line" ] && [ "$code" != 86 ] && [ "$code" != 124 ] && [ "$bound" = 0 ] &&
    ! grep -q '^[0-9]* exit ' "$dir/events.log" 2>/dev/null; then
    echo "exit its event log has no exit line"
  fi
  # The players' files.
  if [ "$(tail -n 1 "$dir/roster-after.txt.error")" != 0 ]; then
    echo "roster the players' files do not list: $(head -n 1 "$dir/roster-after.txt.error")"
    return 0
  fi
  local removed=0
  [ "$program" = QV ] && grep -q '^after [0-9]* key Ctrl+R' "$dir/timeline.txt" && removed=1
  awk -v removed="$removed" '
    FNR == 1 { file++ }
    { key = $1; name = $0; sub(/ [^ ]*$/, "", name) }
    file == 1 { before[name] = 1; next }
    file == 2 { after[name] = 1; if (seen[key]++) print "roster number " key " listed twice: " $0 }
    END { for (n in before) if (!(n in after) && !removed) print "roster child lost: " n }
  ' "$dir/roster-before.txt" "$dir/roster-after.txt" | sort
  [ "$removed" = 1 ] && return 0
  LC_ALL=C comm -23 "$dir/users-before.txt" "$dir/users-after.txt" | sed 's/^/roster file lost: users\//'
}

run_one() {
  local program=$1 number=$2
  local dir=$work/$program-$number
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ -n "$replay" ]; then
    cp "$replay" "$dir/timeline.txt"
  elif ! "$build/tools/qvrandwalk" "$root/demo" "$program" "$number" >"$dir/timeline.txt" 2>"$dir/stderr.txt"; then
    echo "== $program $number: qvrandwalk made no walk: $(head -n 1 "$dir/stderr.txt") (kept in $dir)"
    printf '%s\t%s\t-\t-\tfailed\t0\t0\t0\t0\t0/0\n' "$program" "$number" >"$dir.result"
    return 0
  fi
  local seed registry date wait due limit
  seed=${players:-$(walk_seed "$dir/timeline.txt")}
  seed=${seed:-returning}
  registry=$(walk_registry "$dir/timeline.txt")
  registry=${registry:-registry-all.txt}
  date=$(walk_date "$dir/timeline.txt")
  wait=$(walk_dialog_wait "$dir/timeline.txt")
  due=$(grep -m 1 -oE '^# The last step is due at [0-9]+ ms' "$dir/timeline.txt" | grep -oE '[0-9]+' || true)
  limit=600000
  [ -z "$due" ] || limit=$((due + 60000))
  if [ ! -d "$build/demo/seeds/$seed/users" ]; then
    echo "== $program $number: no players seed $seed in $build/demo/seeds (kept in $dir)"
    printf '%s\t%s\t%s\t-\tfailed\t0\t0\t0\t0\t0/0\n' "$program" "$number" "$seed" >"$dir.result"
    return 0
  fi

  # A fresh install: the build's, the seed's users folder, the CD shared.
  local install=$dir/install
  mkdir -p "$install"
  cp -a "$build/demo/c" "$build/demo/demo.env" "$install/"
  cp "$build/demo"/registry*.txt "$install/"
  rm -rf "$install/c/install/users"
  cp -a "$build/demo/seeds/$seed/users" "$install/c/install/users"
  (cd "$install/c/install/users" && LC_ALL=C ls -A) >"$dir/users-before.txt"
  roster "$install" "$dir/roster-before.txt" || true

  local folder=$install/c/install code=0 started=$SECONDS
  [ "$program" = tallyport ] && folder=$folder/reporter
  # The shell's word on a run killed at the bound is the run's own.
  { (
    # shellcheck source=/dev/null
    source "$install/demo.env"
    export QVHOST_DRIVE_E=$cd_folder QVHOST_REGISTRY=$install/$registry QVHOST_STARTS=log
    export QVHOST_DISPLAY=headless QVHOST_CLOCK=virtual QVHOST_TIMELINE=$dir/timeline.txt
    export QVHOST_EVENT_LOG=$dir/events.log QVHOST_CAPTURE_DIR=$dir/captures QVHOST_TIME_LIMIT=$limit
    [ -z "$date" ] || export QVHOST_DATE=$date
    [ -z "$wait" ] || export QVHOST_DIALOG_WAIT=$wait
    mkdir -p "$dir/captures"
    cd "$folder"
    XDG_RUNTIME_DIR=$dir exec timeout -k $((timeout < 10 ? timeout : 10)) "$timeout" "$build/tools/qvchain" -- "$build/programs/$program" \
      >"$dir/chain.txt" 2>"$dir/stderr.txt"
  ) || code=$?; } 2>/dev/null
  # timeout ends with 124 at the bound, 137 when the run needed a kill.
  local bound=0
  if { [ "$code" = 124 ] || [ "$code" = 137 ]; } && ((SECONDS - started >= timeout)); then
    bound=1
    kill_leftovers "$dir"
  fi
  (cd "$install/c/install/users" && LC_ALL=C ls -A) >"$dir/users-after.txt"
  roster "$install" "$dir/roster-after.txt" || true

  local found
  found=$(faults "$dir" "$program" "$code" "$bound")
  local has_report=0 has_hang=0 has_roster=0 verdict=fine
  grep -q '^report ' <<<"$found" && has_report=1
  grep -q '^hang ' <<<"$found" && has_hang=1
  grep -q '^roster ' <<<"$found" && has_roster=1
  if [ -n "$found" ]; then
    verdict=failed
    echo "$found" >"$dir/faults.txt"
    {
      echo "== $program $number (players $seed): kept in $dir"
      sed 's/^[a-z]* /  /' <<<"$found"
    } >"$dir/said.txt"
    cat "$dir/said.txt"
  fi
  # Whether the program took every step up to the end's first close (which
  # ends the pre-assessment and the reporter), or ended before: a sign-in,
  # a quit answered, a product's door.
  local steps taken whole=0
  steps=$(grep -cvE '^[[:space:]]*(#|$)' "$dir/timeline.txt" || true)
  taken=$(grep -cE '^[0-9]+ input ' "$dir/events.log" 2>/dev/null || true)
  [ "${taken:-0}" -lt "$((steps - 1))" ] || whole=1
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$program" "$number" "$seed" "$code" "$verdict" \
    "$has_report" "$has_hang" "$has_roster" "$whole" "${taken:-0}/$steps" >"$dir.result"
  # A fine run leaves nothing but its result, unless it was asked for.
  [ "$verdict" = failed ] || [ -n "$replay" ] || rm -rf "$dir"
}
export -f run_one faults roster kill_leftovers walk_option walk_seed walk_date walk_registry walk_dialog_wait
export build work root replay players timeout cd_folder

# The runs: a line "PROGRAM NUMBER" each.
list=$work/.runs
: >"$list"
for p in $programs; do
  if [ -n "$replay" ]; then
    echo "$p replay" >>"$list"
    continue
  fi
  range=${seeds:-${ci_seeds[$p]:-1-10}}
  from=${range%-*} to=${range#*-}
  for ((n = from; n <= to; n++)); do echo "$p $n" >>"$list"; done
done
count=$(wc -l <"$list")
echo "random-walks: $count runs in $build, $jobs at once, in $work"
rm -f "$work"/*.result
status=0
xargs -P "$jobs" -L 1 bash -c 'run_one "$1" "$2"' _ <"$list" || status=1

# The table: per program the runs, their exit codes, the runs that took
# every step of their walk, and the runs with a sanitizer report, a hang or
# a fault of the players' files.
cat "$work"/*.result 2>/dev/null | awk -F '\t' -v programs="$programs" '
  { runs[$1]++; codes[$1, $4]++; if (!seen[$1, $4]++) list[$1] = list[$1] " " $4
    whole[$1] += $9; reports[$1] += $6; hangs[$1] += $7; roster[$1] += $8; failed[$1] += ($5 == "failed")
    total++; twhole += $9; treports += $6; thangs += $7; troster += $8; tfailed += ($5 == "failed") }
  END {
    format = "%-11s %5s  %-24s %5s %7s %5s %6s %6s\n"
    printf format, "program", "runs", "exit codes", "whole", "reports", "hangs", "roster", "failed"
    n = split(programs, p, " ")
    for (i = 1; i <= n; i++) {
      name = p[i]; text = ""
      m = split(substr(list[name], 2), c, " ")
      for (j = 1; j <= m; j++) text = text (j > 1 ? " " : "") c[j] ":" codes[name, c[j]]
      printf format, name, runs[name] + 0, text, whole[name] + 0, reports[name] + 0, hangs[name] + 0, roster[name] + 0,
        failed[name] + 0
    }
    printf format, "all", total + 0, "", twhole + 0, treports + 0, thangs + 0, troster + 0, tfailed + 0
  }'
ran=$(cat "$work"/*.result 2>/dev/null | wc -l)
failed=$(cat "$work"/*.result 2>/dev/null | awk -F '\t' '$5 == "failed"' | wc -l)
if [ "$ran" != "$count" ]; then
  echo "random-walks: failed: only $ran of $count runs ended (the runs are in $work)"
  exit 1
elif [ "$failed" != 0 ]; then
  echo "random-walks: failed: $failed of $count runs (each kept in $work/PROGRAM-NUMBER)"
  exit 1
fi
echo "random-walks: $count runs, each ended as it should"
[ -n "$out" ] || [ -n "$replay" ] || rm -rf "$work"
exit "$status"
