#!/usr/bin/env bash
# Runs the benchmarks against the build (scripts/build.sh first). Each reports ratios measured
# within one run, once not pinned and once with the program and this build's own wineserver on
# CPU 0 (no other wineserver on the machine is touched).
# Usage: scripts/bench.sh [broker [calls] | download]   (no argument: all of them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VX_BUILD_DIR:-$root/build}"
prefix="$build/wineprefix"
run="$build/win32/wine-run"
bin="$build/win32/bin"
export WINEPREFIX="$prefix"

cmake --build "$build/win32" --target broker_write_bench download_bench FileBroker >/dev/null
"$run" "$bin/FileBroker.exe" /RegServer </dev/null

# The wineserver of this build's prefix: the one whose environment names the prefix.
prefix_wineservers() {
  local p
  for p in $(pgrep -x wineserver || true); do
    if tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then echo "$p"; fi
  done
}

# Runs a Windows program, pinned (with this prefix's wineserver) when $1 is "pinned".
run_program() {
  local how=$1
  shift
  if [ "$how" = pinned ]; then
    wine cmd /c exit </dev/null >/dev/null 2>&1  # make sure the server runs, then pin it
    for p in $(prefix_wineservers); do taskset -pc 0 "$p" >/dev/null; done
    taskset -c 0 "$run" "$@" </dev/null
  else
    for p in $(prefix_wineservers); do taskset -pc "0-$(($(nproc) - 1))" "$p" >/dev/null; done
    "$run" "$@" </dev/null
  fi
}

bench_broker() {
  local calls=${1:-2000}
  for how in "not pinned" pinned; do
    echo "== broker calls ($how)"
    run_program "${how// /-}" "$bin/broker_write_bench.exe" "$calls"
  done
}

# value KEY LINE: the number after "KEY=" in a benchmark's output line.
value() { tr -d "\r" <<<"$2" | sed -n "s/.*\b$1=\([^ ]*\).*/\1/p"; }

bench_download() {
  local files="$build/bench/files" out
  mkdir -p "$files"
  out="$(mktemp -d "$prefix/drive_c/bench-XXXXXX")"
  trap 'bash "$root/scripts/service.sh" stop --state "$build/bench/service.state" >/dev/null 2>&1 || true; rm -rf "$out"' RETURN
  # 100 MB of binary data, 1 MB of it, and a text of 80-byte lines.
  [ -s "$files/binary-100m.bin" ] || head -c $((100 * 1024 * 1024)) /dev/urandom > "$files/binary-100m.bin"
  [ -s "$files/binary-1m.bin" ] || head -c $((1024 * 1024)) "$files/binary-100m.bin" > "$files/binary-1m.bin"
  if [ ! -s "$files/lines-30m.txt" ]; then
    awk 'BEGIN { for (i = 0; i < 393216; i++) printf "%-79s\n", "line " i " of the benchmark text, eighty bytes each with its line feed" }' \
      > "$files/lines-30m.txt"
  fi
  bash "$root/scripts/service.sh" start --state "$build/bench/service.state" --https-port none --root "$files" >/dev/null
  local port
  port=$(sed -n 's/^http_port=//p' "$build/bench/service.state")
  local base="http://localhost:$port/bench?records=1&file_length=auto&file="
  local winout="C:\\$(basename "$out")\\"

  printf '%-34s %-11s %10s %10s %7s %12s\n' "download" "pinning" "bare MB/s" "dialog MB/s" "ratio" "broker calls"
  for how in "not pinned" pinned; do
    for case in "binary-100m.bin:" "lines-30m.txt:CRLF"; do
      local file=${case%%:*} lineEnd=${case#*:} bare dialog
      bare=$(run_program "${how// /-}" "$bin/download_bench.exe" bare "$base$file" "$winout" "$file" "$lineEnd")
      dialog=$(run_program "${how// /-}" "$bin/download_bench.exe" dialog "$base$file" "$winout" "$file" "$lineEnd")
      printf '%-34s %-11s %10s %10s %7s %12s\n' "$file${lineEnd:+ ($lineEnd)}" "$how" "$(value mbps "$bare")" \
        "$(value mbps "$dialog")" "$(awk -v a="$(value mbps "$dialog")" -v b="$(value mbps "$bare")" 'BEGIN { printf "%.2f", a / b }')" \
        "$(value broker_calls "$dialog")"
    done
  done
  local small large
  small=$(run_program not-pinned "$bin/download_bench.exe" dialog "${base}binary-1m.bin" "$winout" "binary-1m.bin")
  large=$(run_program not-pinned "$bin/download_bench.exe" dialog "${base}binary-100m.bin" "$winout" "binary-100m.bin")
  echo "peak working set of a dialog download: 1 MB $(($(value peak_ws "$small") / 1024)) KB," \
    "100 MB $(($(value peak_ws "$large") / 1024)) KB (difference $((($(value peak_ws "$large") - $(value peak_ws "$small")) / 1024)) KB)"
}

case "${1:-all}" in
  broker) bench_broker "${2:-2000}" ;;
  download) bench_download ;;
  all) bench_broker 2000; bench_download ;;
  *) echo "usage: scripts/bench.sh [broker [calls] | download]" >&2; exit 2 ;;
esac
