#!/usr/bin/env bash
# Runs the "Playing from your own CD" section's commands as README.md
# writes them (the blocks after its own-cd-once, own-cd-backup and
# own-cd-restore markers), with HOME a scratch folder: the install made
# once, children's files backed up, changed, restored while users/ exists,
# and found back as they were.
#
#   bash tests/docs/own_cd.sh ROOT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tests/docs/own_cd.sh ROOT" >&2; exit 2; }
readme=${1%/}/README.md

# The indented code block after the marker line <!-- NAME -->.
block() {
  awk -v marker="<!-- $1 -->" '
    $0 == marker { found = 1; next }
    found && /^    / { print substr($0, 5); started = 1; next }
    found && started { exit }' "$readme"
}
run() {
  local commands
  commands=$(block "$1")
  [ -n "$commands" ] || { echo "no block after <!-- $1 --> in $readme" >&2; exit 1; }
  (cd "$HOME" && bash -euo pipefail -c "$commands") || { echo "the $1 commands failed" >&2; exit 1; }
}

HOME=$(mktemp -d)
export HOME
trap 'rm -rf "$HOME"' EXIT
data=$HOME/.local/share/quillsuite

run own-cd-once
[ -f "$data/install/QVCREATE.INI" ] && [ -d "$data/install/users" ] && [ -d "$data/windows" ] ||
  { echo "the once commands made no install" >&2; exit 1; }

# Children's files as the programs leave them.
printf 'users' >"$data/install/users/USERS.DAT"
printf 'progress' >"$data/install/users/user1GP.DAT"
printf 'painting' >"$data/install/users/user1P15.dat"
printf 'settings' >"$data/windows/qvm46.dat"
expected=$HOME/as-they-were
mkdir "$expected"
cp -a "$data/install/users" "$data/windows" "$expected"/

run own-cd-backup

# Play goes on: a file changed, one removed, a child added.
printf 'later' >"$data/install/users/user1GP.DAT"
rm "$data/install/users/USERS.DAT"
printf 'new child' >"$data/install/users/user2GP.DAT"
printf 'changed' >"$data/windows/qvm46.dat"

restore=$(block own-cd-restore | sed "s/YYYY-MM-DD/$(date +%F)/")
(cd "$HOME" && bash -euo pipefail -c "$restore") >/dev/null || { echo "the restore commands failed" >&2; exit 1; }

status=0
diff -r "$expected/users" "$data/install/users" || status=1
diff -r "$expected/windows" "$data/windows" || status=1
[ "$status" = 0 ] || { echo "the children's files are not back as they were" >&2; exit 1; }
echo "backed up and restored"
