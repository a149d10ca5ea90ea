#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any are missing.
# Usage: scripts/deps.sh [--with-display]   (the display extras are for ./play)
set -euo pipefail

packages=(cmake ninja-build g++ clang libtinyxml2-dev libsqlite3-dev zlib1g-dev libzstd-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libfreetype-dev libpng-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  openjdk-17-jdk-headless pkg-config)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Run this as root, or install them yourself:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
