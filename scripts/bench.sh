#!/usr/bin/env bash
# Runs the benchmarks against the build (scripts/build.sh first). They report ratios measured
# within one run; the Wine process and its wineserver are not pinned to a CPU unless
# VX_BENCH_PIN=1, and the output says which.
# Usage: scripts/bench.sh [calls]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VX_BUILD_DIR:-$root/build}"
cmake --build "$build/win32" --target broker_write_bench FileBroker >/dev/null
run="$build/win32/wine-run"
"$run" "$build/win32/bin/FileBroker.exe" /RegServer </dev/null
if [ "${VX_BENCH_PIN:-0}" = 1 ]; then
  echo "pinned: program and wineserver on CPU 0"
  WINEPREFIX="$build/wineprefix" wine cmd /c exit </dev/null >/dev/null 2>&1
  for p in $(pgrep -f wineserver); do taskset -pc 0 "$p" >/dev/null; done
  taskset -c 0 "$run" "$build/win32/bin/broker_write_bench.exe" "${1:-2000}"
else
  echo "not pinned"
  "$run" "$build/win32/bin/broker_write_bench.exe" "${1:-2000}"
fi
