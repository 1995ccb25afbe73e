#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, test and run Quorbit (only what is missing).
set -euo pipefail
# Pass --fuzz for the libFuzzer build of scripts/fuzz.sh as well (clang and its runtime).
packages=(cmake ninja-build g++ clang-format qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
          qt6-translations-l10n xvfb xauth poppler-utils desktop-file-utils shared-mime-info
          libxml2-utils zlib1g-dev appstream dpkg-dev groff-base pkg-config libmpfr-dev libavcodec-dev
          libavformat-dev libswscale-dev libavutil-dev parallel slurm-wlm munge)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
