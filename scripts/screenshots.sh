#!/usr/bin/env bash
# Pictures of the library's dialogs and main message boxes as a user sees them: the command-line
# host runs real transfers against the reference service on a Wine virtual desktop under Xvfb
# (Hangul font NanumGothic, set up by scripts/setup-wine.sh), and takes each window the moment
# it shows the phase wanted (varnex-host --snap). PNG files, each cropped to its window.
#
# Usage: scripts/screenshots.sh [FOLDER]     (default: docs/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VX_BUILD_DIR:-$root/build}"
out=$(realpath -m "${1:-$root/docs/screenshots}")
work="$build/screenshots"
state="$work/service.state"
bin="$build/win32/bin"

# shellcheck source=scripts/wine-desktop.sh
. "$root/scripts/wine-desktop.sh"
cleanup() {
  set +e
  desktop_stop
  bash "$root/scripts/service.sh" stop --state "$state" >/dev/null 2>&1
  WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$build"
bash "$root/scripts/install-deps.sh" "${desktop_packages[@]}"
echo "screenshots: building (log: $build/screenshots-build.log)"
if ! bash "$root/scripts/build.sh" >"$build/screenshots-build.log" 2>&1; then
  tail -n 30 "$build/screenshots-build.log"
  exit 1
fi

rm -rf "$work"
mkdir -p "$work/served" "$out"
head -c 1500000 /dev/urandom >"$work/served/report.bin"
head -c 3000000 /dev/urandom >"$work/보낼 자료.bin"
bash "$root/scripts/service.sh" start --state "$state" --root "$work/served" --wait-port 600 >/dev/null
eval "$(bash "$root/scripts/service.sh" env --state "$state")"
desktop_start varnex-shots 800x600

winpath() { echo "Z:$1" | tr / '\\'; }
shot() { winpath "$out/$1"; }

# The download dialog while the service builds the file (the waiting bar), while the records
# arrive (a slow body), and the completion box.
desktop_wine "$bin/varnex-host.exe" --answer download \
  "$VX_SERVICE_HTTPS/shots?file=report.bin&records=1&file_length=auto&delay_ms=6000&chunk=8192&pause_ms=40" \
  "분기 보고서.bin" --wait 10 --save-as "$(winpath "$work/분기 보고서.bin")" \
  --snap "요청하신 파일을 작성중입니다|40" "$(shot download-waiting.png)" \
  --snap "파일을 암호화하여 다운로드 중입니다|40" "$(shot download-transfer.png)" \
  --snap "파일 다운로드가 완료되었습니다" "$(shot box-download-complete.png)"

# The upload dialog while it sends (a slow reader) and while the service checks the file, and
# the completion box with the service's message.
desktop_wine "$bin/varnex-host.exe" --answer upload "$(winpath "$work/보낼 자료.bin")" \
  "$VX_SERVICE_HTTP/upload/shots?read_pause_ms=10&check_ms=6000" \
  --snap "파일을 암호화하여 업로드 중입니다|40" "$(shot upload-sending.png)" \
  --snap "업로드한 파일의 오류를 체크하는 중입니다" "$(shot upload-check.png)" \
  --snap "upload checked" "$(shot box-upload-complete.png)"

# An error box: the service refuses the download. The host exits with 1 (the export failed).
desktop_wine "$bin/varnex-host.exe" --answer download "$VX_SERVICE_HTTPS/shots?status=404" "없는 파일.bin" --mode 11 \
  --snap "[404]" "$(shot box-error.png)" || [ $? = 1 ]

ls -l "$out"/*.png
echo "screenshots: done, in $out"
