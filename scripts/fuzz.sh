#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (libFuzzer, ASan + UBSan, clang) and runs them one after
# another, each from its checked-in seeds plus what earlier runs found.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   each target SECONDS long (default 60); all targets
#                                                 unless some are named (e.g. url_split tab_text)
#        scripts/fuzz.sh --long [TARGET...]       the long run: 600 s (10 minutes) per target
# Prints a line per target (runs, seconds, coverage, corpus, findings) and exits non-zero when a
# target found an input that breaks it; that input is kept in fuzz/findings/ (replay it with
# `fuzz/bin/<target>_fuzz <file>`). Outputs under $VX_BUILD_DIR/fuzz (default build/fuzz).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
if [ "${1:-}" = "--long" ]; then
  seconds=600
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
out="${VX_BUILD_DIR:-$root/build}/fuzz"
bash "$root/scripts/install-deps.sh" >/dev/null

cmake -S "$root/tests/fuzz" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j2 >/dev/null

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for bin in "$out"/bin/*_fuzz; do
    name=$(basename "$bin")
    targets+=("${name%_fuzz}")
  done
fi

mkdir -p "$out/findings" "$out/logs"
status=0
for t in "${targets[@]}"; do
  bin="$out/bin/${t}_fuzz"
  [ -x "$bin" ] || { echo "fuzz: no target $t" >&2; exit 2; }
  # New inputs go to work/<target>; the seeds in the source tree are only read.
  mkdir -p "$out/work/$t"
  log="$out/logs/$t.log"
  rc=0
  "$bin" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$t-" "$out/work/$t" "$root/tests/fuzz/corpus/$t" >"$log" 2>&1 || rc=$?

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(find "$out/work/$t" "$root/tests/fuzz/corpus/$t" -type f | wc -l)
  findings=0
  if [ "$rc" -ne 0 ]; then
    findings=1
    status=1
  fi
  printf '%-16s runs %10s  time %4ss  cov %5s  ft %6s  corpus %6s  findings %s\n' \
    "$t" "${runs:-?}" "${took:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$findings"
  if [ "$rc" -ne 0 ]; then
    grep -m1 -E 'property broken|ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error' "$log" | sed 's/^/    /' || true
    grep -o "Test unit written to .*" "$log" | sed 's/^/    /' || true
  fi
done
exit $status
