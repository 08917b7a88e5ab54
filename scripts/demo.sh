#!/usr/bin/env bash
# The library's main job, end to end on this machine: installs what is missing, builds, prepares
# the Wine prefix, starts the reference service, and through the command-line host (with the real
# dialogs, the real file broker and the security module) downloads a binary file and a text file
# with "CRLF" line ends over TLS, and sends a whole file, a zipped file and a check extract over
# plain HTTP. Each step prints one line: what happened, and the SHA-256 of the bytes sent against
# the bytes that arrived. Exit code 0 only when every step succeeded; nothing is left running.
#
# Usage: scripts/demo.sh            headless (Wine's null display driver)
#        scripts/demo.sh --watch    the dialogs on a virtual display (Xvfb :N, printed), for a
#                                   person to watch, e.g. with x11vnc -display :N; the service
#                                   is slowed down so that each phase stays a few seconds
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VX_BUILD_DIR:-$root/build}"
watch=0
case "${1:-}" in
  "") ;;
  --watch) watch=1 ;;
  *) echo "usage: scripts/demo.sh [--watch]" >&2; exit 2 ;;
esac

demo="$build/demo"
state="$demo/service.state"
bin="$build/win32/bin"
python=/usr/bin/python3  # Debian's, whatever else is first on the PATH

cleanup() {
  set +e
  [ "$watch" = 1 ] && desktop_stop
  [ -x "$root/scripts/service.sh" ] && bash "$root/scripts/service.sh" stop --state "$state" >/dev/null 2>&1
  WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- Set-up: packages, build (which prepares the prefix, trusts the test CA and registers the
# broker), demo files, service.
mkdir -p "$build"
if [ "$watch" = 1 ]; then
  # shellcheck source=scripts/wine-desktop.sh
  . "$root/scripts/wine-desktop.sh"
  bash "$root/scripts/install-deps.sh" "${desktop_packages[@]}"
fi
echo "demo: building (log: $build/demo-build.log)"
if ! bash "$root/scripts/build.sh" >"$build/demo-build.log" 2>&1; then
  tail -n 30 "$build/demo-build.log"
  echo "demo: the build failed"
  exit 1
fi

rm -rf "$demo"
mkdir -p "$demo/served" "$demo/received" "$demo/sent"
head -c 2345678 /dev/urandom >"$demo/served/photo.bin"
for i in $(seq 1 2000); do
  echo "$i번째 줄: 파일 암호화 전송 시험입니다. The quick brown fox."
done | iconv -f UTF-8 -t CP949 >"$demo/served/letter.txt"
head -c 1234567 /dev/urandom >"$demo/sent/report.bin"
for _ in 1 2 3 4 5; do cat "$demo/served/letter.txt"; done >"$demo/sent/자료 모음.txt"

bash "$root/scripts/service.sh" start --state "$state" --root "$demo/served" --wait-port 600 >/dev/null
eval "$(bash "$root/scripts/service.sh" env --state "$state")"

if [ "$watch" = 1 ]; then
  desktop_start varnex-demo 1024x768
  echo "demo: watch the dialogs on display $DISPLAY (e.g. x11vnc -display $DISPLAY)"
  slow_download="&delay_ms=3000&chunk=16384&pause_ms=25"
  slow_upload="?check_ms=3000&read_pause_ms=5"
else
  slow_download="" slow_upload=""
fi

# --- Helpers.
winpath() { echo "Z:$1" | tr / '\\'; }
unixpath() { local p=${1#Z:}; echo "${p//\\//}"; }
sha() { sha256sum | cut -c1-64; }
short() { echo "${1:0:16}"; }

# Runs the host; what it prints goes to $out, Wine's own messages to the demo's log.
host() {
  if [ "$watch" = 1 ]; then
    out=$(desktop_wine "$bin/varnex-host.exe" "$@" </dev/null 2>>"$demo/wine.log") && return 0 || return $?
  fi
  out=$("$build/win32/wine-run" "$bin/varnex-host.exe" "$@" </dev/null 2>>"$demo/wine.log") && return 0 || return $?
}
line_of() { printf '%s\n' "$out" | sed -n "s/^$1//p" | head -n 1; }

# What the service recorded for the last request below a path: its verdict, then the SHA-256 of
# each file it stored (the file, or the archive and its entries).
service_record() {
  "$python" - "$VX_SERVICE_HTTP/__requests?prefix=$1" <<'EOF'
import json, sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
records = [json.loads(l) for l in opener.open(sys.argv[1]).read().decode().splitlines() if l.strip()]
record = records[-1] if records else {}
print(record.get("verdict", "(no request arrived)"))
for _, digest in record.get("stored", []):
    print(digest)
EOF
}

steps=0 passed=0
report() {  # report OK|FAILED TEXT
  steps=$((steps + 1))
  if [ "$1" = OK ]; then passed=$((passed + 1)); fi
  echo "[$steps/5] $1 $2"
  if [ "$1" != OK ]; then printf '%s\n' "$out" | sed 's/^/      host: /'; fi
}

# download LABEL NAME URL EXPECTED_SHA HOST_OPTIONS...
download() {
  local label=$1 name=$2 url=$3 want=$4
  shift 4
  local target="$demo/received/$name" status=0
  host --answer download "$url$slow_download" "$name" --save-as "$(winpath "$target")" "$@" || status=$?
  local saved box got
  saved=$(line_of "saved: ")
  box=$(printf '%s\n' "$out" | grep -m1 '^box ' || true)
  if [ "$status" != 0 ] || [ "$(unixpath "$saved")" != "$target" ] || [ ! -f "$target" ]; then
    report FAILED "$label: the host exited with $status, saved \"$saved\""
    return
  fi
  got=$(sha <"$target")
  if [ "$got" = "$want" ]; then
    report OK "$label: $(stat -c %s "$target") bytes stored as $saved; $box; SHA-256 expected $(short "$want") = stored $(short "$got")"
  else
    report FAILED "$label: SHA-256 expected $(short "$want") but stored $(short "$got")"
  fi
}

# upload LABEL PATH SENT_SHA STORED_INDEX HOST_OPTIONS...
upload() {
  local label=$1 path=$2 want=$3 index=$4
  shift 4
  local prefix="/upload/demo/$steps" status=0
  host --answer upload "$(winpath "$path")" "$VX_SERVICE_HTTP$prefix$slow_upload" "$@" || status=$?
  local record verdict got box
  record=$(service_record "$prefix")
  verdict=$(sed -n 1p <<<"$record")
  got=$(sed -n "$((index + 2))p" <<<"$record")
  box=$(printf '%s\n' "$out" | grep -m1 '^box ' || true)
  if [ "$status" != 0 ]; then
    report FAILED "$label: the host exited with $status; service: $verdict"
  elif [ "$got" != "$want" ]; then
    report FAILED "$label: SHA-256 sent $(short "$want") but the service stored $(short "${got:-nothing}"); service: $verdict"
  else
    report OK "$label: service \"$verdict\"; ${box:-no box (a check upload is silent)}; SHA-256 sent $(short "$want") = stored $(short "$got")"
  fi
}

# --- The five steps.
download "binary download over TLS" photo.bin \
  "$VX_SERVICE_HTTPS/demo/photo?file=photo.bin&records=1&file_length=auto" "$(sha <"$demo/served/photo.bin")"
download "text download over TLS with CRLF line ends" letter.txt \
  "$VX_SERVICE_HTTPS/demo/letter?file=letter.txt&records=1&file_length=auto" \
  "$(perl -pe 's/\n/\r\n/' "$demo/served/letter.txt" | sha)" --line-end CRLF
upload "whole-file upload over HTTP" "$demo/sent/report.bin" "$(sha <"$demo/sent/report.bin")" 0
upload "zipped upload over HTTP" "$demo/sent/자료 모음.txt" "$(sha <"$demo/sent/자료 모음.txt")" 1 --compress
upload "check upload over HTTP (first 4096 and last 2048 bytes)" "$demo/sent/report.bin" \
  "$( { head -c 4096 "$demo/sent/report.bin"; tail -c 2048 "$demo/sent/report.bin"; } | sha)" 0 \
  --head 4096 --tail 2048

if [ "$passed" = "$steps" ]; then
  echo "demo: all $steps steps succeeded; the bytes that arrived are the bytes sent"
  exit 0
fi
echo "demo: $((steps - passed)) of $steps steps failed"
exit 1
