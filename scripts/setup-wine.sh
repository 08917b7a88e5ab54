#!/usr/bin/env bash
# Creates and configures the Wine prefix that the tests and the demo run in:
# 32-bit, null graphics driver (dialogs work without a display), Korean locale (ANSI code page
# 949), Windows XP as the reported version, a Hangul font for "MS Sans Serif".
# Idempotent: a prefix already configured by this version of the script is left as it is.
# Usage: setup-wine.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "${1:?usage: setup-wine.sh PREFIX}")
stamp="$prefix/.varnex-setup"
want=$(sha1sum "$0" | cut -c1-40)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi

export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ko_KR.UTF-8 LANG=ko_KR.UTF-8
unset DISPLAY WAYLAND_DISPLAY

if [ -f "$prefix/system.reg" ] && ! grep -q '#arch=win32' "$prefix/system.reg"; then
  echo "setup-wine: $prefix is not a 32-bit prefix; recreating it"
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
fi
mkdir -p "$prefix"

echo "setup-wine: preparing $prefix"
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w

reg() { wine reg add "$@" /f </dev/null >/dev/null 2>&1; }
reg 'HKCU\Software\Wine\Drivers' /v Graphics /d null
reg 'HKCU\Software\Wine' /v Version /d winxp
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v 'MS Sans Serif' /d NanumGothic
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v 'MS Shell Dlg' /d NanumGothic
wineserver -w

echo "$want" > "$stamp"
echo "setup-wine: ready"
