#!/usr/bin/env bash
# The sample host's test: a download of several records over TLS from the reference service into
# the work folder (save mode 11, so no box waits for an answer), then the stored bytes compared
# with the served file.
#   check-sample-host.sh WINE_RUN SAMPLE_HOST_EXE     (VX_SERVICE_HTTPS, VX_SERVICE_ROOT set by ctest)
set -euo pipefail
wine_run=$1
exe=$2
: "${VX_SERVICE_HTTPS:?}" "${VX_SERVICE_ROOT:?}"

name="sdk-sample-$$.txt"
served="$VX_SERVICE_ROOT/$name"
mkdir -p "$VX_SERVICE_ROOT"
trap 'rm -f "$served"' EXIT
# About 13 KB of text: eight full records of 1600 plaintext bytes and a shorter last one.
for i in $(seq 1 250); do printf '%03d: sample host line, 견본 호스트가 받을 줄\n' "$i"; done > "$served"

url="$VX_SERVICE_HTTPS/sdk/sample?file=$name&records=1&file_length=auto"
output=$("$wine_run" "$exe" "$url" "$name" </dev/null | tr -d '\r')
printf '%s\n' "$output"
saved=$(printf '%s\n' "$output" | sed -n 's/^saved: //p')
[ -n "$saved" ] || { echo "no saved path printed" >&2; exit 1; }

stored=$("$wine_run" winepath.exe -u "$saved" </dev/null | tr -d '\r' | sed -n '/^\//p' | tail -n 1)
cmp "$served" "$stored"
rm -f "$stored"
echo "stored file matches the served file ($(wc -c < "$served") bytes)"
