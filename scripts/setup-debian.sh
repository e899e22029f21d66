#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Idempotent: quiet and quick when everything is already there.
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
echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
echo "setup: apt-get update"
$SUDO apt-get update
echo "setup: apt-get install (progress below)"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup: done"
