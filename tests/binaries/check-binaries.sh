#!/usr/bin/env bash
# Checks the shipped binaries of the Windows build:
#  - each is a 32-bit PE file that imports only Windows' own DLLs (the runtime is static), the
#    security module and the zip library;
#  - the bin folder holds no DLL but ours (no runtime DLL has to travel with the library);
#  - Varnex.dll exports exactly the names of its .def file, undecorated.
# Usage: check-binaries.sh OBJDUMP BIN_DIR DEF_FILE BINARY...
set -euo pipefail
objdump=$1 bin=$2 def=$3
shift 3
status=0
fail() { echo "FAIL: $*"; status=1; }

windows_dlls='^(kernel32|user32|gdi32|advapi32|ole32|oleaut32|shell32|comdlg32|comctl32|wininet|ws2_32|msvcrt|rpcrt4|shlwapi|crypt32|version)\.dll$'
for f in "$@"; do
  "$objdump" -f "$f" | grep -q 'file format pei-i386' || fail "$f is not a 32-bit PE file"
  while read -r dll; do
    # Windows' own DLLs, and the security module and the zip library, which Varnex.dll binds to by
    # name. (The Excel converter is loaded when a conversion asks for it.)
    echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$windows_dlls" || [ "$dll" = mxshim.dll ] || [ "$dll" = pemuMakeZipFile.dll ] ||
      fail "$(basename "$f") imports $dll"
  done < <("$objdump" -p "$f" | sed -n 's/^\s*DLL Name: //p')
done

ours='^(Varnex|mxshim|pemuMakeExcelFile|pemuMakeZipFile)\.dll$'
for dll in "$bin"/*.dll; do
  [ -e "$dll" ] || continue
  basename "$dll" | grep -Eq "$ours" || fail "unexpected DLL beside the library: $(basename "$dll")"
done

varnex="$bin/Varnex.dll"
want=$(sed -n '/^EXPORTS/,$p' "$def" | sed '1d' | awk '{print $1}' | grep -v '^;' | sed '/^$/d' | sort)
have=$("$objdump" -p "$varnex" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[\s*[0-9]*\] //p' | sort)
[ "$want" = "$have" ] || fail "Varnex.dll exports differ from its .def: want [$(echo $want)] have [$(echo $have)]"

[ $status = 0 ] && echo "binaries ok: $(echo "$have" | grep -c . || true) exports"
exit $status
