#!/usr/bin/env bash
# Runs README.md's "When something goes wrong" steps for the players' files
# as it writes them (the blocks after its wrong-roster, wrong-lock and
# wrong-unreadable markers), with HOME a scratch folder holding an install
# made by the own-CD blocks and QVUSERS as the demo build's qvusers: a
# roster lost after a backup (spelled USERS.DAT, as the seeds spell it),
# the launcher's users.dat made since, and the backup's roster put back:
# the children are listed again, the launcher's spelling is gone and
# GLOBALS.DAT names no child the roster lacks (Kim's number is Anna's); a
# lock file of another mode and a users folder shut to its owner opened
# again, the players saved after; as root, the wrong-unreadable-shared
# block with this install and a group of two accounts (uids 4242 and 4243,
# group 4250): a folder given to one of them and shut to the other (as the
# one-account block would) is both accounts' again, set-group-id, by the
# block's sudo lines and again by their su -c form; and the su -c form of
# the chown line gives the folder to the account it names. Every block's
# sudo lines have their su -c form, a block of the same name with -su,
# which runs the same commands.
#
#   bash tests/docs/when_wrong.sh ROOT QVUSERS
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: tests/docs/when_wrong.sh ROOT QVUSERS" >&2; exit 2; }
readme=$(cd "$1" && pwd)/README.md
qvusers_built=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

source "$(dirname "$0")/readme_blocks.sh"

HOME=$(mktemp -d)
export HOME
trap 'chmod -R u+rwX "$HOME"; rm -rf "$HOME"' EXIT
# Other accounts pass through to the install.
chmod 0755 "$HOME"
# Each run keeps the programs' instance locks to itself.
export XDG_RUNTIME_DIR=$HOME
install=$HOME/.local/share/quillsuite/install
mkdir -p "$HOME/quillsuite/build-demo/tools"
ln -s "$qvusers_built" "$HOME/quillsuite/build-demo/tools/qvusers"
qvusers() { "$qvusers_built" "$install" "$@"; }

# Each block with sudo lines has their su -c form: one su -c line whose
# commands, joined by &&, are those lines' (their quotes aside).
while read -r name; do
  root_lines=$(block "$name" | sed -n 's/^sudo //p' | tr -d '"')
  [ -n "$root_lines" ] || continue
  su_lines=$(block "$name-su" | sed -n 's/^su -c "\(.*\)"$/\1/p' | sed 's/ && /\n/g')
  [ "$su_lines" = "$root_lines" ] ||
    { printf 'the sudo lines of %s have no su -c form in %s-su:\n%s\n' "$name" "$name" "$su_lines" >&2; exit 1; }
done < <(sed -n 's/^<!-- \([a-z-]*\) -->$/\1/p' "$readme")

run own-cd-once
qvusers signin Anna signin Ben >/dev/null
# The roster as the seeds and the pre-assessment spell it, last written
# before the backup.
mv "$install/users/users.dat" "$install/users/USERS.DAT"
touch -d '2024-05-01 10:00:00' "$install/users/USERS.DAT"
run own-cd-backup
backup=$(ls -d "$HOME"/quill-backup-* | tail -n 1)

# Lost, and the launcher made users.dat when Kim signed in since.
rm "$install/users/USERS.DAT"
[ "$(qvusers signin Kim)" = "new 1" ] || { echo "Kim was not added" >&2; exit 1; }
listed=$(commands wrong-roster "$(block wrong-roster | sed -E "s/quill-backup-[A-Z-]+/$(basename "$backup")/")") ||
  { echo "the roster's commands failed" >&2; exit 1; }
expected="1 Anna 00/00/00
2 Ben 00/00/00"
[ "$(printf '%s\n' "$listed" | tail -n 2)" = "$expected" ] ||
  { printf 'the children are not back:\n%s\n' "$listed" >&2; exit 1; }
spellings=$(cd "$install/users" && ls | grep -ixF users.dat | paste -sd' ')
[ "$spellings" = USERS.DAT ] || { echo "the rosters left: $spellings" >&2; exit 1; }
# GLOBALS.DAT is the backup's too: its current child is Ben again, not Kim
# by the number the roster gives Anna.
spellings=$(cd "$install/users" && ls | grep -ixF globals.dat | paste -sd' ')
[ "$spellings" = globals.dat ] || { echo "the flags files left: $spellings" >&2; exit 1; }
[ "$(qvusers birthday 03/14 list)" = "1 Anna 00/00/00
2 Ben 03/14/00" ] || { echo "GLOBALS.DAT names a child the roster lacks" >&2; exit 1; }

# A lock file of another mode, and a folder shut to its owner: the lines
# that open them (the chown line aside: no other account here) and the
# lock file's removal let the players be saved again.
chmod 0444 "$install/users/.players.lock"
chmod 0 "$install/users"
run wrong-unreadable "$(block wrong-unreadable | grep -v '^sudo chown')" >/dev/null
run wrong-lock
[ "$(qvusers signin Cleo)" = "new 3" ] || { echo "Cleo was not added" >&2; exit 1; }

if [ "$(id -u)" = 0 ]; then
  as() { setpriv --reuid="$1" --regid="$1" --groups=4250 "$qvusers_built" "$install" "${@:2}"; }
  chgrp -R 4250 "$install/users"
  chmod 0770 "$install/users"
  chown -R 4242:4242 "$install/users"
  code=0
  as 4243 list >/dev/null 2>&1 || code=$?
  [ "$code" = 5 ] || { echo "the other account was not shut out ($code)" >&2; exit 1; }
  # The install and the group written in, and run as root runs them.
  run wrong-unreadable-shared "$(block wrong-unreadable-shared |
    sed -e "s|^install=.*|install='$install'|" -e 's/^group=.*/group=4250/' -e 's/^sudo //')" >/dev/null
  [ "$(as 4243 signin Dana)" = "new 4" ] || { echo "the other account cannot save" >&2; exit 1; }
  [ "$(as 4242 list | grep -c .)" = 4 ] || { echo "the folder's owner does not list the children" >&2; exit 1; }
  [ -g "$install/users" ] || { echo "the shared folder is not set-group-id" >&2; exit 1; }
  # Shut to the other account again, and opened by the su -c form.
  chmod -R g-s,g-w "$install/users"
  chgrp -R 4242 "$install/users"
  code=0
  as 4243 list >/dev/null 2>&1 || code=$?
  [ "$code" = 5 ] || { echo "the other account was not shut out again ($code)" >&2; exit 1; }
  group=4250 commands wrong-unreadable-shared-su "cd '$install' && $(block wrong-unreadable-shared-su)" ||
    { echo "the shared block's su -c line failed" >&2; exit 1; }
  [ "$(as 4243 signin Eve)" = "new 5" ] || { echo "the other account cannot save after su -c" >&2; exit 1; }
  [ -g "$install/users" ] || { echo "su -c left the shared folder not set-group-id" >&2; exit 1; }
  # Without sudo: su -c in the install, the account's own name kept.
  USER=nobody commands wrong-unreadable-su "cd '$install' && $(block wrong-unreadable-su)" ||
    { echo "the su -c line failed" >&2; exit 1; }
  owners=$(find "$install/users" -printf '%u\n' | sort -u)
  [ "$owners" = nobody ] || { echo "the su -c line left the folder to $owners" >&2; exit 1; }
fi
echo "the children are back and saved"
