#!/usr/bin/env bash
# Builds the Base64 decoder's libFuzzer target with clang (ASan + UBSan) and runs it.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60). Exits non-zero on a finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out="${VX_BUILD_DIR:-$root/build}/fuzz"
mkdir -p "$out/corpus"
bash "$root/scripts/install-deps.sh"

clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -finput-charset=UTF-8 -fexec-charset=UTF-8 -I"$root" \
  "$root/tests/fuzz/Base64Fuzz.cpp" "$root/transfer/Base64.cpp" "$root/framework/CString.cpp" \
  -o "$out/base64_fuzz"

# A few seeds so the fuzzer starts from real header values.
printf 'QUJD' > "$out/corpus/plain"
printf 'QUJDRA==\nQUI=' > "$out/corpus/lines"
printf 'W0VSUk9SXSDsnbzsi5wg7Jik66WY' > "$out/corpus/korean"

cd "$out"
exec ./base64_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 corpus
