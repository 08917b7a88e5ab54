#!/usr/bin/env bash
# Records real exchanges between Varnex.dll and the reference service, for the protocol guide
# (docs/protocol.md): a download over TLS, a refused download with a Base64 result, a whole-file
# upload, a zipped upload and a refused upload. Each runs through the library in the command-line
# host (varnex-host --answer, which answers the library's boxes) with Wine's WinINet trace on;
# the request is printed as WinINet sent it and the response headers as it received them,
# followed by what the service logged and what the host saw. Prints Markdown.
# Usage: scripts/record-exchanges.sh [OUTPUT.md]    (after scripts/build.sh; VX_BUILD_DIR honoured)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${VX_BUILD_DIR:-$root/build}")
out=${1:-/dev/stdout}
host="$build/win32/varnex-host"
[ -x "$host" ] || { echo "record-exchanges: $host not built (run scripts/build.sh)" >&2; exit 1; }

work="$build/exchanges"
rm -rf "$work"
mkdir -p "$work/files" "$work/traces"
state="$work/service.state"
stop() { VX_BUILD_DIR="$build" bash "$root/scripts/service.sh" stop --state "$state"; }
trap stop EXIT
VX_BUILD_DIR="$build" bash "$root/scripts/service.sh" start --state "$state" --root "$work/files" --wait-port 600 >&2
eval "$(VX_BUILD_DIR="$build" bash "$root/scripts/service.sh" env --state "$state")"

# The files: a text of three download records, and an upload of three blocks.
for i in $(seq 1 60); do printf '공지 %02d: 다음 주 점검 시간은 02:00-04:00 입니다.\n' "$i"; done > "$work/files/notice.txt"
# The upload's file lives in the prefix's C:\windows\Temp, so that its path reads as on Windows.
report="$build/wineprefix/drive_c/windows/temp/report.txt"
report_win='C:\windows\Temp\report.txt'
trap 'stop; rm -f "$report"' EXIT
for i in $(seq 1 50); do printf 'report line %02d: 0123456789abcdefghij 한글 자료\n' "$i"; done > "$report"
# CP949 texts go into the query URL-encoded; the service Base64-encodes them.
cp949_query() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1].encode("cp949")))' "$1"; }

# run NAME TITLE ARGS...: one exchange through the library, its trace kept for the report.
runs=()
run() {
    local name=$1 title=$2
    shift 2
    # The program's lines and Wine's trace arrive in one stream; the report tells them apart.
    WINEDEBUG=+wininet "$host" --answer "$@" </dev/null >"$work/traces/$name.log" 2>&1 || true
    printf '%s\n' "$title" > "$work/traces/$name.title"
    printf '%s\0' "$@" > "$work/traces/$name.args"
    runs+=("$name")
}

run download "A download over TLS" download \
    "$VX_SERVICE_HTTPS/guide/notice?file=notice.txt&records=1&file_length=auto&error_code=%5B00%5D" notice.txt --mode 11
run download-refused "A download the service refuses, its result Base64-encoded" download \
    "$VX_SERVICE_HTTP/guide/missing?encrypt=BASE64&error_code_b64=$(cp949_query '[01]ERROR 요청하신 파일이 없습니다.')" \
    missing.txt --mode 11
run upload "A whole-file upload" upload "$report_win" "$VX_SERVICE_HTTP/upload/guide/report"
run upload-zipped "A zipped upload" upload "$report_win" "$VX_SERVICE_HTTP/upload/guide/zipped" --compress
# (Wine's trace cuts a request after about 300 characters: the URLs stay short.)
run upload-refused "An upload the service refuses, its result Base64-encoded" upload "$report_win" \
    "$VX_SERVICE_HTTP/upload/guide/no?result_b64=$(cp949_query '[30]ERROR 허용되지 않는 파일')"

python3 - "$work" "$VX_SERVICE_HTTP" "${runs[@]}" > "$out" <<'PY'
import codecs, json, re, shlex, sys, urllib.request

work, service, names = sys.argv[1], sys.argv[2], sys.argv[3:]
with urllib.request.urlopen(service + "/__requests") as answer:
    log = [json.loads(line) for line in answer.read().decode("ascii").splitlines() if line.strip()]

def raw(escaped):
    """Bytes of a string as Wine's trace escapes it (\\r, \\n, \\xNN, \\")."""
    return codecs.escape_decode(escaped.encode("latin-1"))[0]

def text(data):
    """CP949 bytes for the reader (the guide is UTF-8)."""
    return data.decode("cp949", errors="backslashreplace")

def logged(value):
    """A string of the service's log: every code point below 256 stands for one byte."""
    return text(value.encode("latin-1"))

TRACE_LINE = re.compile(r"^[0-9a-f]{4}:(trace|err|fixme|warn):")

def exchange(log_file):
    """The last request WinINet sent, the response lines it received, and the program's own lines."""
    request, response, printed = None, [], []
    for line in open(log_file, encoding="latin-1"):
        if not TRACE_LINE.match(line):
            # The host prints UTF-8.
            printed.append(line.encode("latin-1").decode("utf-8", errors="backslashreplace").rstrip("\r\n"))
            continue
        if "full request -> " in line and line.rstrip("\n").endswith('"...'):
            sys.exit(f"record-exchanges: the trace cut the request of {log_file}; shorten its URL")
        m = re.search(r'full request -> "(.*)"$', line.rstrip("\n"))
        if m:
            request, response = raw(m.group(1)), []
        m = re.search(r'status code \[L"(\d+)"\] status text \[L"(.*)"\]', line)
        if m:
            response.append(f"HTTP/1.1 {m.group(1)} {m.group(2)}")
        m = re.search(r'got line "(.*)", now interpreting', line)
        if m and m.group(1):
            response.append(text(raw(m.group(1))))
    return request, response, "\n".join(l for l in printed if l.strip())

for name in names:
    title = open(f"{work}/traces/{name}.title").read().strip()
    args = open(f"{work}/traces/{name}.args", "rb").read().split(b"\0")[:-1]
    command = " ".join(["varnex-host", "--answer"] + [shlex.quote(a.decode("utf-8")) for a in args])
    request, response, printed = exchange(f"{work}/traces/{name}.log")
    head = text(request).split("\r\n\r\n")[0].replace("\r", "") if request else "(no request traced)"
    target = head.split(" ")[1] if request else ""
    entry = next((r for r in log if r["target"] == target), None)
    print(f"#### Recorded: {title}\n")
    print(f"The host ran `{command}` and printed:\n\n```\n{printed}\n```\n")
    print("The request, as WinINet sent it:\n\n```http")
    print(head)
    print("```\n\nThe response headers, as WinINet received them:\n\n```http")
    print("\n".join(response) if response else "(no response)")
    print("```\n")
    if entry:
        seen = [f"TLS {'yes, server name ' + entry['sni'] if entry['tls'] else 'no'}",
                f"request body {entry['body_length']} bytes"]
        if entry.get("upload"):
            seen += [f"announced {entry.get('announced')} bytes", f"{entry['blocks']} encrypted block{'s' if entry['blocks'] != 1 else ''}",
                     f"verdict \"{logged(entry['verdict'])}\"", f"answered \"{logged(entry['result'])}\""]
        else:
            sent = entry["body_sent"]
            records = [1616] * (sent // 1616) + ([sent % 1616] if sent % 1616 else [])
            seen.append(f"response body {sent} bytes" +
                        (f" ({len(records)} records: {', '.join(map(str, records))})" if records else ""))
        print("The service logged: " + "; ".join(seen) + ".\n")
PY
echo "record-exchanges: $(printf '%s ' "${runs[@]}")recorded" >&2
