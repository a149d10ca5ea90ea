#!/usr/bin/env bash
# Installs the Debian packages a task needs, when any are missing.
# Usage: scripts/deps.sh [game|test|bench|fuzz]...   (default: game)
#   game   what building and playing the game needs (./play)
#   test   the game's packages plus the test suite's: GoogleTest, the JDK for the JNI bridge test,
#          clang-format 14 for the formatting check, a virtual display for the window tests (./test)
#   bench  the game's packages plus Google Benchmark (the release preset)
#   fuzz   the test packages plus clang and libFuzzer (the fuzz preset)
set -euo pipefail

game=(cmake ninja-build g++ pkg-config libtinyxml2-dev libsqlite3-dev zlib1g-dev libzstd-dev
  nlohmann-json3-dev libfreetype-dev libpng-dev libsdl2-dev libsdl2-mixer-dev fonts-dejavu-core)
test=(libgtest-dev libgmock-dev openjdk-17-jdk-headless clang-format-14 xvfb xauth)
bench=(libbenchmark-dev)
fuzz=(clang)

[ $# -eq 0 ] && set -- game
packages=("${game[@]}")
for task in "$@"; do
  case "$task" in
    game) ;;
    test) packages+=("${test[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    fuzz) packages+=("${test[@]}" "${fuzz[@]}") ;;
    *)
      echo "scripts/deps.sh: unknown task '$task' (game, test, bench or fuzz)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  [[ " ${missing[*]} " == *" $p "* ]] && continue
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
