#!/usr/bin/env bash
# The test command: installs what is missing, builds both trees, prepares the Wine prefix and
# runs every test (native under the sanitizers, Windows under Wine) in one ctest run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VX_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
cd "$build/win32"
status=0
ctest --output-on-failure --timeout 300 -j2 "$@" || status=$?
# Wine's server outlives the test programs; stop it so no process stays behind.
WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
exit $status
