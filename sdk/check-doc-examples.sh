#!/usr/bin/env bash
# The C in the guides compiles against the header as a host compiles it: each page's ```c blocks
# (its prototype and its example) form one C89 translation unit after #include "Varnex.h", so a
# prototype that disagrees with the header, or an example that no longer builds, fails here.
#   check-doc-examples.sh CC HEADER_DIR PAGE.md...
set -euo pipefail
cc=$1
include=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0 checked=0
for page in "$@"; do
    unit="$work/$(basename "$page" .md).c"
    { echo '#include "Varnex.h"'; awk '/^```c$/ {on = 1; next} /^```/ {on = 0} on' "$page"; } > "$unit"
    [ "$(wc -l < "$unit")" -gt 1 ] || continue
    checked=$((checked + 1))
    if ! "$cc" -std=c89 -pedantic -Wall -Wextra -Werror -fsyntax-only -I"$include" "$unit"; then
        echo "in the C blocks of $page" >&2
        failed=1
    fi
done
[ "$checked" -gt 0 ] || { echo "no C blocks found" >&2; exit 1; }
[ "$failed" = 0 ] || exit 1
echo "the C blocks of $checked pages compile against Varnex.h"
