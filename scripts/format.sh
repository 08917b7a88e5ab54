#!/usr/bin/env bash
# Puts every C and C++ source of the project in its one style (.clang-format at the root).
# Usage: scripts/format.sh           formats the files in place
#        scripts/format.sh --check   changes nothing; lists the files not in the style, exit 1 if any
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang-format >/dev/null || bash scripts/install-deps.sh >/dev/null

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sed 's|^\./||')
fi

if [ "${1:-}" = "--check" ]; then
  off=()
  for f in "${files[@]}"; do
    clang-format --style=file "$f" | cmp -s - "$f" || off+=("$f")
  done
  if [ "${#off[@]}" -gt 0 ]; then
    printf 'not in the project style (run scripts/format.sh): %s\n' "${off[@]}"
    exit 1
  fi
  echo "${#files[@]} sources in the project style"
else
  clang-format --style=file -i "${files[@]}"
fi
