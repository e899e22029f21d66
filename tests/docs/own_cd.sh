#!/usr/bin/env bash
# Runs the "Playing from your own CD" section's commands as README.md
# writes them (the blocks after its own-cd-once, own-cd-backup and
# own-cd-restore markers), with HOME a scratch folder: the install made
# once; two backups on one day with a child removed between them, each
# kept as it was made; play going on, and a backup at the time of the
# second refused; the second backup restored while users/ exists and the
# children's files found as they were at that backup.
#
#   bash tests/docs/own_cd.sh ROOT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tests/docs/own_cd.sh ROOT" >&2; exit 2; }
readme=$(cd "$1" && pwd)/README.md

source "$(dirname "$0")/readme_blocks.sh"

HOME=$(mktemp -d)
export HOME
trap 'rm -rf "$HOME"' EXIT
data=$HOME/.local/share/quillsuite

# The clock the commands read: the time in $HOME/now.
mkdir "$HOME/bin"
printf '#!/bin/sh\nexec %s -d "$(cat "$HOME/now")" "$@"\n' "$(command -v date)" >"$HOME/bin/date"
chmod +x "$HOME/bin/date"
export PATH=$HOME/bin:$PATH
backup_at() {
  echo "$1" >"$HOME/now"
  run own-cd-backup
  ls -d "$HOME"/quill-backup-* | tail -n 1
}

run own-cd-once
[ -f "$data/install/QVCREATE.INI" ] && [ -d "$data/install/users" ] && [ -d "$data/windows" ] ||
  { echo "the once commands made no install" >&2; exit 1; }

# Children's files as the programs leave them: two children.
printf 'users 1 2' >"$data/install/users/USERS.DAT"
printf 'progress' >"$data/install/users/user1GP.DAT"
printf 'painting' >"$data/install/users/user1P15.dat"
printf 'second child' >"$data/install/users/user2GP.DAT"
printf 'settings' >"$data/windows/qvm46.dat"
at_first=$HOME/at-first
mkdir "$at_first"
cp -a "$data/install/users" "$data/windows" "$at_first"/
first=$(backup_at "2024-05-01 10:00:00")

# The second child is removed; a second backup the same day.
rm "$data/install/users/user2GP.DAT"
printf 'users 1' >"$data/install/users/USERS.DAT"
at_second=$HOME/at-second
mkdir "$at_second"
cp -a "$data/install/users" "$data/windows" "$at_second"/
second=$(backup_at "2024-05-01 15:30:00")
[ "$first" != "$second" ] || { echo "the second backup went into the first, $first" >&2; exit 1; }

# Play goes on: a file changed, one removed, a child added.
printf 'later' >"$data/install/users/user1GP.DAT"
rm "$data/install/users/USERS.DAT"
printf 'new child' >"$data/install/users/user3GP.DAT"
printf 'changed' >"$data/windows/qvm46.dat"

# A backup whose folder is there already copies nothing into it, also
# typed at a prompt, where a failed line does not stop the next.
typed=$(block own-cd-backup)
if (cd "$HOME" && bash -c "$typed") 2>/dev/null; then
  echo "a backup at the time of $second went on" >&2
  exit 1
fi

# The restore names the second backup in place of its placeholder.
restore=$(block own-cd-restore | sed -E "s/quill-backup-[A-Z-]+/$(basename "$second")/")
commands own-cd-restore "$restore" >/dev/null || { echo "the restore commands failed" >&2; exit 1; }

status=0
for folder in users windows; do
  diff -r "$at_first/$folder" "$first/$folder" || status=1
  diff -r "$at_second/$folder" "$second/$folder" || status=1
done
[ "$status" = 0 ] || { echo "a backup is not as its files were when it was made" >&2; exit 1; }
diff -r "$at_second/users" "$data/install/users" || status=1
diff -r "$at_second/windows" "$data/windows" || status=1
[ "$status" = 0 ] || { echo "the children's files are not back as they were" >&2; exit 1; }
echo "backed up twice and restored"
