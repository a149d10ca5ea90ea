#!/usr/bin/env bash
# Builds the release program and lets the autoplay bot play every battle (the tutorial, the 30
# levels in normal, then in hell) on one profile that shops before each battle, and writes the
# table into docs/levels.md (the rule is written there). The program does the work:
#   outbreak --headless --autoplay-report --report-file docs/levels.md
# Usage: scripts/autoplay-report.sh [PROGRAM]   (default: build/default/bin/outbreak, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-}"
if [ -z "$bin" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target outbreak -j "${CMAKE_BUILD_PARALLEL_LEVEL:-3}"
  bin=build/default/bin/outbreak
fi
exec "$bin" --headless --autoplay-report --report-file docs/levels.md
