# What a walk (a timeline of demo/timelines) declares in its comment lines,
# sourced by scripts/demo.sh, scripts/compare-walks.sh and
# scripts/random-walks.sh:
#   seed NAME       the players seed of its install (demo/players/NAME.txt)
#   date YYYY-MM-DD the host date its programs see
#   registry FILE   the install's registry file it runs with
#   exit code N     the code its run ends with (qvchain's), when not 0
#   dialog wait MS  how long its dialogs wait in their loop before they
#                   answer themselves (the host setting dialog-wait)
#   starts log      the programs it starts are only logged (one started
#                   would find no walk of this name and wait for input
#                   until its time limit)
# The first of each counts; a name is read whole (letters, digits and
# inner hyphens), in double quotes or not.

# walk_option TIMELINE WORDS PATTERN: the value after WORDS, or nothing.
walk_option() {
  grep '^#' "$1" | grep -oE "$2 \"?$3" | head -n 1 | sed -E "s/^$2 \"?//" || true
}
walk_seed() { walk_option "$1" seed '[a-z0-9]+(-[a-z0-9]+)*'; }
walk_date() { walk_option "$1" date '[0-9]{4}-[0-9]{2}-[0-9]{2}'; }
walk_registry() { walk_option "$1" registry '[A-Za-z0-9]+(-[A-Za-z0-9]+)*\.txt'; }
walk_starts() { walk_option "$1" starts 'log\b'; }
walk_dialog_wait() { walk_option "$1" 'dialog wait' '[0-9]+'; }
walk_exit_code() {
  local code
  code=$(walk_option "$1" 'exit code' '[0-9]+')
  echo "${code:-0}"
}
