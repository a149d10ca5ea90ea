#!/usr/bin/env bash
# Checks that every C++ source of the tree is formatted as .clang-format says, with Debian's
# clang-format 14 (the version the tree is formatted with; other versions break lines differently).
# Lists every file that is off, with the command that mends it; exit code 1 when any is.
# Usage: scripts/check-format.sh [--fix]   (--fix formats the files that are off instead)
set -euo pipefail
cd "$(dirname "$0")/.."

tool=""
for candidate in "${CLANG_FORMAT:-}" clang-format-14 clang-format; do
  [ -n "$candidate" ] || continue
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    tool="$candidate"
    break
  fi
done
if [ -z "$tool" ]; then
  echo "check-format: clang-format 14 not found (Debian package clang-format-14; scripts/deps.sh test installs it)" >&2
  exit 1
fi

mapfile -d '' files < <(find engine game hosts tools tests bench \( -name '*.cpp' -o -name '*.h' \) \
  -not -path '*/corpus/*' -print0 | sort -z)
# Several files at a time; each file that is off is named on its own line.
mapfile -t off < <(printf '%s\0' "${files[@]}" | xargs -0 -P 8 -n 16 sh -c \
  'for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$tool" | sort)

if [ ${#off[@]} -eq 0 ]; then
  echo "check-format: all ${#files[@]} C++ files are formatted ($("$tool" --version))"
  exit 0
fi
if [ "${1:-}" = "--fix" ]; then
  "$tool" -i "${off[@]}"
  printf 'check-format: formatted %s\n' "${off[@]}"
  exit 0
fi
echo "check-format: ${#off[@]} of ${#files[@]} C++ files are not formatted as .clang-format says:"
for f in "${off[@]}"; do
  lines=$("$tool" "$f" | diff "$f" - | grep -c '^[<>]' || true)
  echo "  $f ($lines lines differ)"
done
echo "Mend them with: $tool -i FILE...   (or scripts/check-format.sh --fix)"
exit 1
