# Sourced by the scripts that run README.md's commands as it writes them:
# block NAME prints the indented code block after the marker line
# <!-- NAME --> of $readme; commands NAME [TEXT] runs it (or TEXT) in HOME
# with bash -euo pipefail, its code theirs; run NAME [TEXT] the same,
# ending the script when it fails.
block() {
  awk -v marker="<!-- $1 -->" '
    $0 == marker { found = 1; next }
    found && /^    / { print substr($0, 5); started = 1; next }
    found && started { exit }' "$readme"
}
commands() {
  local text
  text=$(block "$1")
  [ -n "$text" ] || { echo "no block after <!-- $1 --> in $readme" >&2; exit 1; }
  (cd "$HOME" && bash -euo pipefail -c "${2:-$text}")
}
run() { commands "$@" || { echo "the $1 commands failed" >&2; exit 1; }; }
