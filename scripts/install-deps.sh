#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the demo and the benchmarks need.
# Quick when everything is already there: it only asks apt when a package is missing.
set -euo pipefail

native_pkgs=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev googletest pkg-config
  libcpp-httplib-dev libssl-dev openssl zlib1g-dev libbrotli-dev libminizip-dev
  libgcrypt20-dev libgpg-error-dev libksba-dev
  locales fonts-nanum xxd python3-xlrd unzip
  llvm lld  # the SDK's Varnex.lib (llvm-dlltool) and its link check (ld.lld)
)
cross_pkgs=(
  mingw-w64 g++-mingw-w64-i686 gcc-mingw-w64-i686 mingw-w64-tools binutils-mingw-w64-i686
  libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev libksba-mingw-w64-dev libz-mingw-w64-dev
  libwine-dev wine wine64 wine32:i386
)

missing=()
# Packages only some commands need come as arguments (e.g. xvfb for the virtual display).
for p in "${native_pkgs[@]}" "${cross_pkgs[@]}" "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine reads the ANSI code page from the Unix locale; without a generated ko_KR locale it
# silently falls back to 1252.
if ! locale -a 2>/dev/null | grep -qi '^ko_KR\.utf-\?8$'; then
  sed -i 's/^# *\(ko_KR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ko_KR.UTF-8 UTF-8' /etc/locale.gen || echo 'ko_KR.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
echo "install-deps: ok"
