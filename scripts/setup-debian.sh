#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Idempotent: quiet and quick when everything is already there. While
# another package manager is at work (automatic updates, say) it waits for
# it, saying so, up to QV_APT_WAIT seconds (default 900); still busy then,
# or when apt-get fails, it ends with apt-get's code (100).
#   --demo   also what the demo install's speech needs (espeak-ng)
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpixman-1-dev libsdl2-dev libpng-dev libcairo2-dev
  libfreetype-dev libfontconfig-dev fonts-liberation
  cups-client xdg-utils
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libfluidsynth-dev libasound2-dev timgm6mb-soundfont
  xvfb imagemagick icoutils poppler-utils
  clang libclang-rt-14-dev lld
)
for arg in "$@"; do
  case "$arg" in
    --demo) PACKAGES+=(espeak-ng) ;;
    *) echo "usage: scripts/setup-debian.sh [--demo]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The package manager's locks; one held by another process (a lock of
# /proc/locks on the file's inode) means it is at work.
LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
apt_busy() {
  local lock inode
  for lock in "${LOCKS[@]}"; do
    [ -e "$lock" ] || continue
    inode=$(stat -c %i "$lock")
    awk -v inode="$inode" '{ for (i = 1; i <= NF; i++) if ($i ~ ("^[0-9a-f]+:[0-9a-f]+:" inode "$")) found = 1 }
      END { exit !found }' /proc/locks && return 0
  done
  return 1
}
APT_WAIT=${QV_APT_WAIT:-900}
# The wait in whole minutes when it is some, else in seconds.
if [ "$APT_WAIT" -ge 60 ] && [ $((APT_WAIT % 60)) = 0 ]; then
  count=$((APT_WAIT / 60)) unit=minute
else
  count=$APT_WAIT unit=second
fi
[ "$count" = 1 ] || unit+=s
waited=0
while apt_busy && [ "$waited" -lt "$APT_WAIT" ]; do
  if [ "$waited" = 0 ]; then
    echo "setup: another package manager is at work (automatic updates?): waiting for it to finish, up to $count $unit"
  fi
  sleep 5
  waited=$((waited + 5))
done
[ "$waited" = 0 ] || echo "setup: waited ${waited} s for the package manager"
# Still busy, or taken again in between: apt-get itself waits out the rest.
lock_wait=$((APT_WAIT > waited ? APT_WAIT - waited : 10))

echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
echo "setup: apt-get update"
$SUDO apt-get -o DPkg::Lock::Timeout="$lock_wait" update
echo "setup: apt-get install (progress below)"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y --no-install-recommends "${missing[@]}"
echo "setup: done"
