#!/usr/bin/env bash
# The soak (not part of the test run): one host process loads the real Varnex.dll and runs
# 300 transfers in a row against the reference service - downloads and uploads with 404s, cancels
# and refused uploads mixed in - and compares its handle count, GDI and USER objects and working
# set after the last transfer with those after the first 20. Prints the figures; the exit code is
# non-zero when a transfer did not end as expected or a counter grew past its margin.
# Usage: scripts/soak.sh [transfers (300)] [warm-up (20)]   (after scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VX_BUILD_DIR:-$root/build}"
run="$build/win32/wine-run"
bin="$build/win32/bin"
state="$build/soak/service.state"
export WINEPREFIX="$build/wineprefix"

cmake --build "$build/win32" --target transfer_soak >/dev/null
"$run" "$bin/FileBroker.exe" /RegServer </dev/null

bash "$root/scripts/service.sh" start --state "$state" --https-port none --root "$build/soak/files" >/dev/null
# The service keeps each accepted upload in a folder next to its state file.
trap 'bash "$root/scripts/service.sh" stop --state "$state" >/dev/null 2>&1 || true; rm -rf "$build/soak"/upload-*' EXIT
export VX_SERVICE_HTTP="http://localhost:$(sed -n 's/^http_port=//p' "$state")"
export VX_SERVICE_ROOT="$build/soak/files"

echo "soak: load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
status=0
"$run" "$bin/transfer_soak.exe" "$@" </dev/null || status=$?
echo "soak: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
exit $status
