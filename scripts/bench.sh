#!/usr/bin/env bash
# Runs the benchmarks against the build (scripts/build.sh first) and prints one table of what
# they measured in this run: the library against a reference doing the same work in the same
# Wine prefix, once not pinned and once pinned (the program and every process of this build's
# prefix, its wineserver included, on CPU 0; no other process on the machine is touched), plus
# peak working sets and caption changes per transfer. The README's "Benchmarks" tells how to
# read it.
# Usage: scripts/bench.sh [broker [calls] | download | upload]   (no argument: all of them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VX_BUILD_DIR:-$root/build}"
prefix="$build/wineprefix"
run="$build/win32/wine-run"
bin="$build/win32/bin"
files="$build/bench/files"
state="$build/bench/service.state"
export WINEPREFIX="$prefix"

cmake --build "$build/win32" --target broker_write_bench download_bench upload_bench FileBroker >/dev/null
"$run" "$bin/FileBroker.exe" /RegServer </dev/null

# The processes of this build's prefix: those whose environment names it (its wineserver, the
# broker and Wine's own services started from it).
prefix_processes() {
  local p
  for p in $(pgrep -x 'wineserver(64)?' || true) $(pgrep -f '\.exe' || true); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "WINEPREFIX=$prefix"; then echo "$p"; fi
  done
}

all_cpus="0-$(($(nproc) - 1))"
# Places every process of this prefix on the CPUs given.
place_prefix() {
  local p
  for p in $(prefix_processes); do taskset -apc "$1" "$p" >/dev/null 2>&1 || true; done
}

# Runs a Windows program, pinned (with this prefix's processes) when $1 is "pinned".
run_program() {
  local how=$1 cpus=0
  shift
  [ "$how" = pinned ] || cpus=$all_cpus
  wine cmd /c exit </dev/null >/dev/null 2>&1  # make sure the server runs, then place it
  place_prefix "$cpus"
  taskset -c "$cpus" "$run" "$@" </dev/null 2>&1 || true
}

# measurement START OUTPUT: the program's result line that begins with START and says ok=1, or
# nothing (the run's output then goes to stderr).
measurement() {
  local line
  line=$(tr -d '\r' <<<"$2" | grep -a "^$1 " | grep -a " ok=1 " | tail -n 1 || true)
  [ -n "$line" ] || printf '%s run failed:\n%s\n' "$1" "$2" >&2
  echo "$line"
}
# median START HOW PROGRAM [ARGS...]: runs the program three times (pinned or not as HOW says)
# and gives the result line of the median speed, or nothing when no run succeeded. A single run
# of a second or so moves with whatever else the machine does at that moment. $after_each_run,
# if set, is run after each of them.
median() {
  local start=$1 how=$2 i line lines=()
  shift 2
  for i in 1 2 3; do
    line=$(measurement "$start" "$(run_program "$how" "$@")")
    [ -z "$line" ] || lines+=("$line")
    [ -z "${after_each_run:-}" ] || $after_each_run
  done
  [ ${#lines[@]} -gt 0 ] || return 0
  printf '%s\n' "${lines[@]}" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^mbps=/) { split($i, v, "="); print v[2] "\t" $0 } }' \
    | sort -g | cut -f2- | sed -n "$(((${#lines[@]} + 1) / 2))p"
}
# value KEY LINE: the number after "KEY=" in a result line.
value() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1048576 }'; }
mb_signed() { awk -v b="$1" 'BEGIN { printf "%+.1f MB", b / 1048576 }'; }
thousands() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
# The Wine path of a file of the data folder.
windows_path() { echo "Z:$(tr / '\\' <<<"$files/$1")"; }

# The table: one row per line, fields separated by "|".
rows=()
row() { rows+=("$1|$2|$3|$4|$5|$6"); }
print_table() {
  local line
  printf '%-42s %-10s %-22s %-24s %-9s %s\n' measure pinning reference Varnex result goal
  for line in "${rows[@]}"; do
    IFS='|' read -r a b c d e f <<<"$line"
    printf '%-42s %-10s %-22s %-24s %-9s %s\n' "$a" "$b" "$c" "$d" "$e" "$f"
  done
}

load() { cut -d' ' -f1 /proc/loadavg; }

bench_broker() {
  local calls=${1:-2000} how out small piece
  for how in "not pinned" pinned; do
    out=$(run_program "${how// /-}" "$bin/broker_write_bench.exe" "$calls")
    small=$(measurement "writes size=1600" "$out")
    piece=$(measurement "writes size=524288" "$out")
    if [ -z "$small" ] || [ -z "$piece" ]; then
      row "broker writes" "$how" "FAILED" "" "" ""
      continue
    fi
    row "broker writes of 1,600 bytes" "$how" "$(thousands "$(value local_per_s "$small")") WriteFile/s" \
      "$(thousands "$(value broker_per_s "$small")") broker calls/s" \
      "$(awk -v a="$(value broker_per_s "$small")" -v b="$(value local_per_s "$small")" 'BEGIN { printf "%.4f", a / b }')" \
      "(why writes are gathered)"
    row "broker writes of 512 KiB" "$how" "WriteFile $(value local_mbps "$piece" | cut -d. -f1) MB/s" \
      "broker $(value broker_mbps "$piece") MB/s" \
      "$(awk -v a="$(value broker_mbps "$piece")" -v b="$(value local_mbps "$piece")" 'BEGIN { printf "%.4f", a / b }')" \
      "(the ceiling of a download)"
  done
}

start_service() {
  mkdir -p "$files"
  bash "$root/scripts/service.sh" start --state "$state" --https-port none --root "$files" >/dev/null
  port=$(sed -n 's/^http_port=//p' "$state")
}
stop_service() { bash "$root/scripts/service.sh" stop --state "$state" >/dev/null 2>&1 || true; }
# What the service kept of the uploads (the decrypted files, next to its state file).
remove_stored_uploads() { rm -rf "$(dirname "$state")"/upload-*; }

# A data file of N MiB (at most 400), cut from the 400 MiB one, so that all share their start.
data_file() {
  local name="binary-$1m.bin"
  if [ ! -s "$files/binary-400m.bin" ]; then
    head -c $((400 * 1024 * 1024)) /dev/urandom > "$files/binary-400m.bin.tmp"
    mv "$files/binary-400m.bin.tmp" "$files/binary-400m.bin"
  fi
  [ -s "$files/$name" ] || head -c $(($1 * 1024 * 1024)) "$files/binary-400m.bin" > "$files/$name"
  cat "$files/$name" >/dev/null  # in the page cache before the first timed read
  echo "$name"
}

bench_download() {
  local out base winout how case file lineEnd measure bare dialog
  out="$(mktemp -d "$prefix/drive_c/bench-XXXXXX")"
  winout="C:\\$(basename "$out")\\"
  start_service
  base="http://localhost:$port/bench?records=1&file_length=auto&file="
  data_file 100 >/dev/null
  data_file 1 >/dev/null
  # A text of 80-byte lines.
  if [ ! -s "$files/lines-30m.txt" ]; then
    awk 'BEGIN { for (i = 0; i < 393216; i++) printf "%-79s\n", "line " i " of the benchmark text, eighty bytes each with its line feed" }' \
      > "$files/lines-30m.txt"
  fi

  local captions=()
  for how in "not pinned" pinned; do
    for case in "binary-100m.bin::download 100 MB" "lines-30m.txt:CRLF:download 30 MB text, CRLF"; do
      IFS=: read -r file lineEnd measure <<<"$case"
      bare=$(median bare "${how// /-}" "$bin/download_bench.exe" bare "$base$file" "$winout" "$file" "$lineEnd")
      dialog=$(median dialog "${how// /-}" "$bin/download_bench.exe" dialog "$base$file" "$winout" "$file" "$lineEnd")
      if [ -z "$bare" ] || [ -z "$dialog" ]; then
        row "$measure" "$how" "${bare:+bare ok}${bare:-bare FAILED}" "${dialog:+dialog ok}${dialog:-dialog FAILED}" "-" ">= 0.7"
        continue
      fi
      row "$measure" "$how" "bare $(value mbps "$bare") MB/s" \
        "dialog $(value mbps "$dialog") MB/s" "$(ratio "$(value mbps "$dialog")" "$(value mbps "$bare")")" \
        ">= 0.7 ($(value broker_calls "$dialog") broker calls)"
      [ "$how" = pinned ] || captions+=("$measure|$(stat -c %s "$files/$file")|$(value captions "$dialog")")
    done
  done

  local small large
  small=$(measurement dialog "$(run_program not-pinned "$bin/download_bench.exe" dialog "${base}binary-1m.bin" "$winout" binary-1m.bin)")
  large=$(measurement dialog "$(run_program not-pinned "$bin/download_bench.exe" dialog "${base}binary-100m.bin" "$winout" binary-100m.bin)")
  if [ -n "$small" ] && [ -n "$large" ]; then
    row "peak working set, download" "not pinned" "1 MB: $(mb "$(value peak_ws "$small")")" \
      "100 MB: $(mb "$(value peak_ws "$large")")" "$(mb_signed $(($(value peak_ws "$large") - $(value peak_ws "$small"))))" "<= +2 MB"
  else
    row "peak working set, download" "not pinned" "FAILED" "" "" ""
  fi
  local c m b n
  for c in "${captions[@]}"; do
    IFS='|' read -r m b n <<<"$c"
    row "caption changes, $m" "not pinned" "$(thousands $(((b + 1599) / 1600))) records" "$n caption changes" "$n" "<= ~100"
  done
  stop_service
  rm -rf "$out"
}

bench_upload() {
  local how file url bare dialog
  start_service
  file=$(data_file 400)
  data_file 1 >/dev/null
  url="http://localhost:$port/upload/bench"

  local captions=""
  for how in "not pinned" pinned; do
    bare=$(after_each_run=remove_stored_uploads median bare "${how// /-}" "$bin/upload_bench.exe" bare "$url" "$(windows_path "$file")")
    dialog=$(after_each_run=remove_stored_uploads median dialog "${how// /-}" "$bin/upload_bench.exe" dialog "$url" "$(windows_path "$file")")
    if [ -z "$bare" ] || [ -z "$dialog" ]; then
      row "upload 400 MB" "$how" "${bare:+bare ok}${bare:-bare FAILED}" "${dialog:+dialog ok}${dialog:-dialog FAILED}" "-" ">= 0.8"
      continue
    fi
    row "upload 400 MB" "$how" "bare $(value mbps "$bare") MB/s" "dialog $(value mbps "$dialog") MB/s" \
      "$(ratio "$(value mbps "$dialog")" "$(value mbps "$bare")")" ">= 0.8"
    [ "$how" = pinned ] || captions="$(value bytes "$dialog")|$(value captions "$dialog")"
  done

  local small large
  small=$(measurement dialog "$(run_program not-pinned "$bin/upload_bench.exe" dialog "$url" "$(windows_path binary-1m.bin)")")
  remove_stored_uploads
  large=$(measurement dialog "$(run_program not-pinned "$bin/upload_bench.exe" dialog "$url" "$(windows_path "$file")")")
  remove_stored_uploads
  if [ -n "$small" ] && [ -n "$large" ]; then
    row "peak working set, upload" "not pinned" "1 MB: $(mb "$(value peak_ws "$small")")" \
      "400 MB: $(mb "$(value peak_ws "$large")")" "$(mb_signed $(($(value peak_ws "$large") - $(value peak_ws "$small"))))" "<= +2 MB"
  else
    row "peak working set, upload" "not pinned" "FAILED" "" "" ""
  fi
  if [ -n "$captions" ]; then
    local b n
    IFS='|' read -r b n <<<"$captions"
    row "caption changes, upload 400 MB" "not pinned" "$(thousands $(((b + 1054) / 1055))) blocks" "$n caption changes" "$n" "<= ~100"
  fi
  stop_service
}

trap 'stop_service; remove_stored_uploads; place_prefix "$all_cpus"' EXIT
started=$(load)
case "${1:-all}" in
  broker) bench_broker "${2:-2000}" ;;
  download) bench_download ;;
  upload) bench_upload ;;
  all) bench_broker 2000; bench_download; bench_upload ;;
  *) echo "usage: scripts/bench.sh [broker [calls] | download | upload]" >&2; exit 2 ;;
esac
echo "Varnex benchmarks, $(date '+%Y-%m-%d %H:%M'), $(nproc) CPUs, load average $started at the start and $(load) at the end"
print_table
