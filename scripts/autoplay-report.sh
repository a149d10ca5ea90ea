#!/usr/bin/env bash
# Lets the autoplay bot play every battle (the 30 levels, normal and hell) and prints a Markdown
# table: level, mode, won or lost, time, health left, kills, gold, grade. Each battle is played on
# a profile of its own that has just been through the tutorial (the bot plays that too): the
# starting guns, nothing bought.
# Usage: scripts/autoplay-report.sh [PROGRAM]   (default: build/default/bin/outbreak; ./play builds it)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/default/bin/outbreak}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
common=(--headless --autoplay --seed 1 --start-time 2026-12-23T10:00:00)
echo "| level | mode | result | time | health | kills | gold | grade |"
echo "|---|---|---|---|---|---|---|---|"
for difficulty in 0 1; do
  for level in $(seq 0 29); do
    rm -rf "$work/profile"
    "$bin" "${common[@]}" --profile "$work/profile" >/dev/null 2>&1 || true
    line="$("$bin" "${common[@]}" --profile "$work/profile" --level "$level" --difficulty "$difficulty" 2>/dev/null |
      grep '^autoplay:' || true)"
    mode=$([ "$difficulty" = 1 ] && echo hell || echo normal)
    # autoplay: level 0 normal won in 6030 frames (1:40), health 250, kills 37, gold 370, grade C
    if [[ "$line" =~ (won|lost)\ in\ [0-9]+\ frames\ \(([0-9:]+)\),\ health\ ([0-9]+),\ kills\ ([0-9]+),\ gold\ ([0-9]+),\ grade\ (.+)$ ]]; then
      echo "| $level | $mode | ${BASH_REMATCH[1]} | ${BASH_REMATCH[2]} | ${BASH_REMATCH[3]} | ${BASH_REMATCH[4]} | ${BASH_REMATCH[5]} | ${BASH_REMATCH[6]} |"
    elif [[ "$line" =~ did\ not\ end\ in\ ([0-9]+)\ frames\ \(health\ ([0-9]+),\ kills\ ([0-9]+)\) ]]; then
      echo "| $level | $mode | not ended | - | ${BASH_REMATCH[2]} | ${BASH_REMATCH[3]} | - | - |"
    else
      echo "| $level | $mode | no summary | - | - | - | - | - |"
    fi
  done
done
