#!/usr/bin/env bash
# Builds everything: the native tree (sanitizers), the Wine prefix, and the Windows tree.
# Usage: scripts/build.sh   (from anywhere; outputs under build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# VX_BUILD_DIR lets several checkouts or people build side by side (default: build/).
build="${VX_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build/native"

bash "$root/scripts/setup-wine.sh" "$build/wineprefix"

cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
  -DVX_NATIVE_BUILD_DIR="$build/native" -DVX_WINEPREFIX="$build/wineprefix" >/dev/null
cmake --build "$build/win32"

# The reference service's test CA, trusted inside this Wine prefix only (skipped when the
# prefix already trusts this CA).
bash "$root/scripts/make-test-ca.sh" "$build/certs" >/dev/null
ca_stamp="$build/wineprefix/.varnex-ca-$(sha1sum < "$build/certs/ca.der" | cut -c1-40)"
if [ ! -f "$ca_stamp" ]; then
  cmake --build "$build/win32" --target trust-ca
  ca_der="Z:$(realpath "$build/certs/ca.der" | tr / '\\')"
  "$build/win32/wine-run" "$build/win32/bin/trust-ca.exe" "$ca_der" </dev/null
  rm -f "$build/wineprefix"/.varnex-ca-*
  touch "$ca_stamp"
fi

# The file broker's class, interface and type library in this prefix, for the demo and hand runs
# (ctest registers it through the tests' FileBroker fixture too). Quick and idempotent.
"$build/win32/wine-run" "$build/win32/bin/FileBroker.exe" /RegServer </dev/null
